/*
 * Returns kBlue, which arrives through the include inside headless.h.
 */
#include "console/headless/headless.h"
int Headless() {
    return kBlue;
}
