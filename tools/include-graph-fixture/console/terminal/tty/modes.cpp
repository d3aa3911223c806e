/*
 * Calls back into render and adds kRawMode again: 3 + 2 = 5.
 */
#include "console/terminal/tty/modes.h"

#include "console/terminal/render/renderer.h"
int Modes() {
    return Renderer() + kRawMode;
}
