// The PC key codes the viewer's loops act on: the console's own, under the viewer's namespace.
#pragma once

#include "console/model/key_codes.h"

namespace viewer {

using console::kCtrlC;
using console::kEnter;
using console::kEsc;
using console::kExtendedKey;
using console::kScanDown;
using console::kScanEnd;
using console::kScanHome;
using console::kScanLeft;
using console::kScanPgDn;
using console::kScanPgUp;
using console::kScanRight;
using console::kScanUp;

}  // namespace viewer
