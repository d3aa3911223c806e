// The PC's key codes as ReadKeyByte delivers them: a character code, or 0 and then a scan code.
// The one source of these numbers: the programs and the devices' key decoders take them here.
#pragma once

#include <cstdint>

#include "console/cp437/ascii.h"

namespace console {

constexpr uint8_t kExtendedKey = 0;  // followed by the scan code at the next read
constexpr uint8_t kCtrlC = 3;
constexpr uint8_t kBackspaceKey = 8;
constexpr uint8_t kCtrlEnter = 10;  // Ctrl-J, line feed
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
constexpr uint8_t kScanInsert = 82;
constexpr uint8_t kScanDelete = 83;
constexpr uint8_t kScanNull = 3;      // Ctrl-Space / Ctrl-@: the PC's null key
constexpr uint8_t kScanBackTab = 15;  // Shift-Tab
constexpr uint8_t kScanAltBracketLeft = 26;
constexpr uint8_t kScanAltBracketRight = 27;
constexpr uint8_t kScanAltO = 24;

// The PC's extended keys that terminals send sequences for.
enum class ExtendedKey : uint8_t {
    kUp,
    kDown,
    kRight,
    kLeft,
    kHome,
    kEnd,
    kPageUp,
    kPageDown,
    kInsert,
    kDelete,
    kF1,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kBackTab,
};

// Scan codes the enhanced keyboard's BIOS gives per key, plain and with Shift, Ctrl or Alt; 0
// where it gives none.
struct ExtendedKeyCodes {
    ExtendedKey key;
    uint8_t plain, shift, ctrl, alt;
};
inline constexpr ExtendedKeyCodes kExtendedKeyCodes[] = {
    {ExtendedKey::kUp, kScanUp, kScanUp, 141, 152},
    {ExtendedKey::kDown, kScanDown, kScanDown, 145, 160},
    {ExtendedKey::kRight, kScanRight, kScanRight, 116, 157},
    {ExtendedKey::kLeft, kScanLeft, kScanLeft, 115, 155},
    {ExtendedKey::kHome, kScanHome, kScanHome, 119, 151},
    {ExtendedKey::kEnd, kScanEnd, kScanEnd, 117, 159},
    {ExtendedKey::kPageUp, kScanPgUp, kScanPgUp, 132, 153},
    {ExtendedKey::kPageDown, kScanPgDn, kScanPgDn, 118, 161},
    {ExtendedKey::kInsert, kScanInsert, kScanInsert, 146, 162},
    {ExtendedKey::kDelete, kScanDelete, kScanDelete, 147, 163},
    {ExtendedKey::kF1, 59, 84, 94, 104},
    {ExtendedKey::kF2, 60, 85, 95, 105},
    {ExtendedKey::kF3, 61, 86, 96, 106},
    {ExtendedKey::kF4, 62, 87, 97, 107},
    {ExtendedKey::kF5, 63, 88, 98, 108},
    {ExtendedKey::kF6, 64, 89, 99, 109},
    {ExtendedKey::kF7, 65, 90, 100, 110},
    {ExtendedKey::kF8, 66, 91, 101, 111},
    {ExtendedKey::kF9, 67, 92, 102, 112},
    {ExtendedKey::kF10, 68, 93, 103, 113},
    {ExtendedKey::kF11, 133, 135, 137, 139},
    {ExtendedKey::kF12, 134, 136, 138, 140},
    {ExtendedKey::kBackTab, kScanBackTab, kScanBackTab, 0, 0},
};

constexpr bool ExtendedKeyRowsInOrder() {
    int i = 0;
    for (const ExtendedKeyCodes& row : kExtendedKeyCodes) {
        if (static_cast<int>(row.key) != i++) return false;
    }
    return i == static_cast<int>(ExtendedKey::kBackTab) + 1;
}
static_assert(ExtendedKeyRowsInOrder(), "one row per ExtendedKey, in the enum's order");

constexpr const ExtendedKeyCodes& CodesOf(ExtendedKey key) {
    return kExtendedKeyCodes[static_cast<int>(key)];
}

// Alt with a typed character: the scan code of the key that types it.
struct AltKeyCode {
    char character;
    uint8_t scanCode;
};
inline constexpr AltKeyCode kAltKeyCodes[] = {
    {'q', 16},
    {'w', 17},
    {'e', 18},
    {'r', 19},
    {'t', 20},
    {'y', 21},
    {'u', 22},
    {'i', 23},
    {'o', kScanAltO},
    {'p', 25},
    {'[', kScanAltBracketLeft},
    {']', kScanAltBracketRight},
    {'a', 30},
    {'s', 31},
    {'d', 32},
    {'f', 33},
    {'g', 34},
    {'h', 35},
    {'j', 36},
    {'k', 37},
    {'l', 38},
    {';', 39},
    {'\'', 40},
    {'`', 41},
    {'\\', 43},
    {'z', 44},
    {'x', 45},
    {'c', 46},
    {'v', 47},
    {'b', 48},
    {'n', 49},
    {'m', 50},
    {',', 51},
    {'.', 52},
    {'/', 53},
    {'1', 120},
    {'2', 121},
    {'3', 122},
    {'4', 123},
    {'5', 124},
    {'6', 125},
    {'7', 126},
    {'8', 127},
    {'9', 128},
    {'0', 129},
    {'-', 130},
    {'=', 131},
    // Alt with Backspace, Tab and Enter, as the enhanced keyboard's BIOS reports them.
    {'\x7F', 14},
    {'\x08', 14},
    {'\t', 165},
    {'\r', 28},
};

// The scan code of key with modifiers, as the enhanced keyboard's BIOS gives it: Alt first (and
// none for Alt with Ctrl), then Ctrl, then Shift; 0 where it gives none.
constexpr uint8_t ScanCodeWith(ExtendedKey key, bool shift, bool ctrl, bool alt) {
    const ExtendedKeyCodes& codes = CodesOf(key);
    if (alt) return ctrl ? 0 : codes.alt;
    if (ctrl) return codes.ctrl;
    return shift ? codes.shift : codes.plain;
}

// The scan code of Alt with the key that types character (either case of a letter), or 0.
constexpr uint8_t AltScanCode(char character) {
    character = AsciiLower(character);
    for (const AltKeyCode& k : kAltKeyCodes) {
        if (k.character == character) return k.scanCode;
    }
    return 0;
}

}  // namespace console
