// Code page 437 as the PC's screen shows it: the Unicode glyph of every byte, its UTF-8 form,
// the reverse lookup for typed characters and content sources, and the look-alike glyphs used
// when the terminal's locale is not UTF-8.
#pragma once

#include <cstdint>

namespace console {

// 0x00 and 0xFF read as a space; 0x01-0x1F and 0x7F as their screen glyphs, never controls.
char32_t Cp437ToUnicode(uint8_t byte);

// The CP437 byte that shows this character, or -1 when none does. A space gives 0x20.
int UnicodeToCp437(char32_t codePoint);

// Every CP437 glyph lies in the Basic Multilingual Plane, so three bytes hold its UTF-8 form.
struct Utf8Glyph {
    char bytes[3];
    uint8_t length;
};
const Utf8Glyph& Cp437ToUtf8(uint8_t byte);

// Outside UTF-8 locales: a DEC special graphics character (sent between ESC ( 0 and ESC ( B)
// for box lines and the few other glyphs that set has, else a printable ASCII look-alike.
struct FallbackGlyph {
    char character;
    bool decGraphics;
};
FallbackGlyph Cp437Fallback(uint8_t byte);
// The ASCII look-alike alone, box lines included, for a terminal without DEC graphics.
char Cp437AsciiLookalike(uint8_t byte);

// Shades, box lines and blocks (0xB0-0xDF): glyphs every terminal draws one cell wide.
constexpr bool IsBoxOrBlock(uint8_t byte) {
    return byte >= 0xB0 && byte <= 0xDF;
}

}  // namespace console
