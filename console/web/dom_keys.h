// The browser's names for the keys the PC reads (KeyboardEvent.key), beside the PC codes of
// console/model/key_codes.h that they give, and the codes the page names itself. The page asks
// these through web_keys.cpp.
#pragma once

#include <cstdint>

#include "console/model/key_codes.h"
#include "console/model/key_modifiers.h"

namespace console::web {

struct DomExtendedKey {
    const char* name;
    ExtendedKey key;
};
inline constexpr DomExtendedKey kDomExtendedKeys[] = {
    {"ArrowUp", ExtendedKey::kUp},
    {"ArrowDown", ExtendedKey::kDown},
    {"ArrowRight", ExtendedKey::kRight},
    {"ArrowLeft", ExtendedKey::kLeft},
    {"Home", ExtendedKey::kHome},
    {"End", ExtendedKey::kEnd},
    {"PageUp", ExtendedKey::kPageUp},
    {"PageDown", ExtendedKey::kPageDown},
    {"Insert", ExtendedKey::kInsert},
    {"Delete", ExtendedKey::kDelete},
    {"F1", ExtendedKey::kF1},
    {"F2", ExtendedKey::kF2},
    {"F3", ExtendedKey::kF3},
    {"F4", ExtendedKey::kF4},
    {"F5", ExtendedKey::kF5},
    {"F6", ExtendedKey::kF6},
    {"F7", ExtendedKey::kF7},
    {"F8", ExtendedKey::kF8},
    {"F9", ExtendedKey::kF9},
    {"F10", ExtendedKey::kF10},
    {"F11", ExtendedKey::kF11},
    {"F12", ExtendedKey::kF12},
};
constexpr int kDomExtendedKeyCount = sizeof(kDomExtendedKeys) / sizeof(kDomExtendedKeys[0]);

// Keys that give a character code: with Ctrl the PC gives another (0: none), with Alt the scan
// code of altCharacter's key (0: none), and Shift-Tab is an extended key of its own.
struct DomControlKey {
    const char* name;
    uint8_t plain, ctrl;
    char altCharacter;
    bool shiftIsBackTab;
};
inline constexpr DomControlKey kDomControlKeys[] = {
    {"Enter", kEnter, kCtrlEnter, '\r', false},
    {"Escape", kEsc, kEsc, 0, false},
    {"Backspace", kBackspaceKey, kCtrlBackspace, '\x08', false},
    {"Tab", '\t', 0, '\t', true},
};
constexpr int kDomControlKeyCount = sizeof(kDomControlKeys) / sizeof(kDomControlKeys[0]);

constexpr int kDomNoKey = -1;
constexpr int kDomExtendedFlag = 0x100;  // 0 and then the scan code in the low byte

constexpr int ExtendedCode(uint8_t scanCode) {
    return scanCode == 0 ? kDomNoKey : kDomExtendedFlag | scanCode;
}

// The PC codes the page's script sends or looks for by name (the touch key bar's buttons, the
// keys the programs act on, the walk to an address): a character code, or kDomExtendedFlag with
// a scan code, so that no code is written twice.
struct PageKey {
    const char* name;
    int code;
};
inline constexpr PageKey kPageKeys[] = {
    {"enter", kEnter},
    {"esc", kEsc},
    {"backspace", kBackspaceKey},
    {"ctrlC", kCtrlC},
    {"up", ExtendedCode(kScanUp)},
    {"down", ExtendedCode(kScanDown)},
    {"left", ExtendedCode(kScanLeft)},
    {"right", ExtendedCode(kScanRight)},
    {"home", ExtendedCode(kScanHome)},
    {"end", ExtendedCode(kScanEnd)},
    {"pgup", ExtendedCode(kScanPgUp)},
    {"pgdn", ExtendedCode(kScanPgDn)},
};
constexpr int kPageKeyCount = sizeof(kPageKeys) / sizeof(kPageKeys[0]);

// What key index (extended keys first, then control keys) with modifiers (key_modifiers.h)
// gives: kDomNoKey, a character code, or kDomExtendedFlag with a scan code.
constexpr int DomKeyCode(int index, int modifiers) {
    const bool shift = modifiers & kShiftBit, alt = modifiers & kAltBit,
               ctrl = modifiers & kCtrlBit;
    if (index >= 0 && index < kDomExtendedKeyCount)
        return ExtendedCode(ScanCodeWith(kDomExtendedKeys[index].key, shift, ctrl, alt));
    index -= kDomExtendedKeyCount;
    if (index < 0 || index >= kDomControlKeyCount) return kDomNoKey;
    const DomControlKey& key = kDomControlKeys[index];
    if (alt)
        return ctrl || key.altCharacter == 0 ? kDomNoKey
                                             : ExtendedCode(AltScanCode(key.altCharacter));
    if (ctrl) return key.ctrl == 0 ? kDomNoKey : key.ctrl;
    if (shift && key.shiftIsBackTab)
        return ExtendedCode(ScanCodeWith(ExtendedKey::kBackTab, true, false, false));
    return key.plain;
}

}  // namespace console::web
