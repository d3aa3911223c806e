// The byte each cell goes out as to a terminal of the PC's kind: the code page 437 byte itself,
// except the few such terminals act on instead of drawing, which take the nearest glyph that is
// drawn (the README's table shows them).
#pragma once

#include <array>
#include <cstdint>

namespace console::render {

struct ActedOnByte {
    uint8_t byte;        // what the terminal (SyncTERM/CTerm, ANSI.SYS, libansilove) acts on
    uint8_t substitute;  // the nearest glyph drawn instead
};

inline constexpr ActedOnByte kActedOnBytes[] = {
    {0x00, 0x20},  // NUL: doorway mode's prefix, a string's end; the VGA draws it blank
    {0x07, 0xF9},  // BEL: the bullet as the small bullet
    {0x08, 0xDB},  // BS: the inverse bullet as a full block
    {0x09, 0x6F},  // HT: the circle as o
    {0x0A, 0xDB},  // LF: the inverse circle as a full block
    {0x0C, 0x0B},  // FF (some terminal programs clear on it): the female sign as the male sign
    {0x0D, 0x0E},  // CR: the quaver as the two quavers
    {0x1A, 0x10},  // SUB, the end of a DOS text file: the right arrow as the right pointer
    {0x1B, 0x11},  // ESC: the left arrow as the left pointer
};

constexpr std::array<uint8_t, 256> BuildPcGlyphs() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    for (const ActedOnByte& b : kActedOnBytes)
        table[b.byte] = b.substitute;
    return table;
}
inline constexpr std::array<uint8_t, 256> kPcGlyphs = BuildPcGlyphs();

constexpr bool SubstitutesAreDrawn() {
    for (const ActedOnByte& b : kActedOnBytes) {
        for (const ActedOnByte& other : kActedOnBytes) {
            if (b.substitute == other.byte) return false;
        }
    }
    return true;
}
static_assert(SubstitutesAreDrawn(), "a substitute would itself be acted on");

}  // namespace console::render
