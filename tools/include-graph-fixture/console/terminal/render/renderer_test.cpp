/*
 * Calls Renderer and exits with its sum, 3, as status.
 */
#include "console/terminal/render/renderer.h"

#include "console/headless/headless.h"
int main() {
    return Renderer();
}
