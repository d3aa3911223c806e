/*
 * Returns the kBlue constant that its own header defines.
 */
#include "console/model/colours.h"
int Blue() {
    return kBlue;
}
