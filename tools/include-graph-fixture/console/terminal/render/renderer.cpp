/*
 * Adds one constant from model and one from tty: 1 + 2 = 3.
 */
#include "console/terminal/render/renderer.h"

#include "console/model/colours.h"
#include "console/terminal/tty/modes.h"

int Renderer() {
    return kBlue + kRawMode;
}
