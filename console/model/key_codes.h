// The PC's key codes as ReadKeyByte delivers them: a character code, or 0 and then a scan code.
#pragma once

#include <cstdint>

namespace console {

constexpr uint8_t kExtendedKey = 0;  // followed by the scan code at the next read
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kCtrlBackspace = 127;  // a control on the PC, not a glyph

constexpr uint8_t kScanUp = 72;
constexpr uint8_t kScanDown = 80;
constexpr uint8_t kScanLeft = 75;
constexpr uint8_t kScanRight = 77;
constexpr uint8_t kScanHome = 71;
constexpr uint8_t kScanEnd = 79;
constexpr uint8_t kScanPgUp = 73;
constexpr uint8_t kScanPgDn = 81;

}  // namespace console
