// The modifier keys held with a key, as bits in xterm's order: its modifier parameter in a key's
// sequence is 1 + these (Shift 1, Alt 2, Ctrl 4), and the browser device passes them the same way.
#pragma once

namespace console {

constexpr int kShiftBit = 1;
constexpr int kAltBit = 2;
constexpr int kCtrlBit = 4;

constexpr int ModifierBits(bool shift, bool alt, bool ctrl) {
    return (shift ? kShiftBit : 0) | (alt ? kAltBit : 0) | (ctrl ? kCtrlBit : 0);
}

}  // namespace console
