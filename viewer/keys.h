// The PC key codes the viewer's loops act on, as ReadKeyByte delivers them.
#pragma once

#include <cstdint>

namespace viewer {

constexpr uint8_t kExtendedKey = 0;  // followed by the scan code
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;

constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanPgDn = 81;

}  // namespace viewer
