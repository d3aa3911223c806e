// The CP437 tables: the PC's glyphs, a lossless reverse lookup, well-formed UTF-8 and a fallback
// that never sends a control byte.
#include "console/cp437/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using console::Cp437Fallback;
using console::Cp437ToUnicode;
using console::Cp437ToUtf8;
using console::UnicodeToCp437;

// Checks the code page tables from two sides: short tables of hand-picked bytes pin exact results,
// and loops over the byte range check rules that must hold throughout. DecodeStrict turns the
// UTF-8 form back into a code point without using the project's own decoder, so the glyph table
// and its encoded form are checked against each other.
struct GlyphCase {
    uint8_t byte;
    char32_t codePoint;
    const char* utf8;
};

// Where iconv and CP437.TXT differ from the PC's screen, and a few of each block.
constexpr GlyphCase kGlyphs[] = {
    {0x00, 0x20, " "},   {0x01, 0x263A, "☺"}, {0x0D, 0x266A, "♪"}, {0x1B, 0x2190, "←"},
    {0x1F, 0x25BC, "▼"}, {0x41, 0x41, "A"},   {0x7F, 0x2302, "⌂"}, {0x80, 0xC7, "Ç"},
    {0x9E, 0x20A7, "₧"}, {0xB0, 0x2591, "░"}, {0xC4, 0x2500, "─"}, {0xCD, 0x2550, "═"},
    {0xDB, 0x2588, "█"}, {0xE1, 0xDF, "ß"},   {0xE6, 0xB5, "µ"},   {0xFA, 0xB7, "·"},
    {0xFE, 0x25A0, "■"}, {0xFF, 0x20, " "},
};

TEST(Cp437, ShowsThePcGlyphs) {
    for (const GlyphCase& c : kGlyphs) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
        EXPECT_EQ(Cp437ToUnicode(c.byte), c.codePoint);
        const auto& g = Cp437ToUtf8(c.byte);
        // The glyph's bytes carry no terminating zero, so the string is built from the length.
        EXPECT_EQ(std::string(g.bytes, g.length), c.utf8);
    }
}

// Decodes one UTF-8 glyph strictly; -1 when malformed or not the shortest form.
long DecodeStrict(const console::Utf8Glyph& g) {
    // Plain char may be signed; as unsigned bytes the comparisons and shifts below work on 0 to
    // 255.
    const auto* b = reinterpret_cast<const unsigned char*>(g.bytes);
    if (g.length == 1) return b[0] < 0x80 ? b[0] : -1;
    for (int i = 1; i < g.length; ++i) {
        if ((b[i] & 0xC0) != 0x80) return -1;
    }
    if (g.length == 2 && (b[0] & 0xE0) == 0xC0) {
        long c = ((b[0] & 0x1F) << 6) | (b[1] & 0x3F);
        return c >= 0x80 ? c : -1;
    }
    if (g.length == 3 && (b[0] & 0xF0) == 0xE0) {
        // For E2 94 80: 0x2000 | 0x14 << 6 | 0 = 0x2500, the single horizontal line. A result
        // under 0x800 would have fitted two bytes and is refused.
        long c = ((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F);
        return c >= 0x800 ? c : -1;
    }
    return -1;
}

TEST(Cp437, EveryByteIsAVisibleGlyphInShortestUtf8) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const char32_t c = Cp437ToUnicode(static_cast<uint8_t>(b));
        EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "a control would reach the terminal";
        EXPECT_EQ(DecodeStrict(Cp437ToUtf8(static_cast<uint8_t>(b))), long(c));
        // These three bytes all show a space, so only the other 253 must have glyphs of their own.
        if (b != 0x00 && b != 0x20 && b != 0xFF) {
            EXPECT_TRUE(seen.insert(c).second) << "two bytes share a glyph";
        }
    }
}

TEST(Cp437, ReverseLookupRoundTripsAndRefusesTheUnknown) {
    // 0x00 and 0xFF are left out because both show a space, and a space looks up as 0x20.
    for (int b = 0x01; b < 0xFF; ++b) {
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b);
    }
    EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
    EXPECT_EQ(UnicodeToCp437(0x03B2), 0xE1);  // beta typed for sharp s
    // The no-break space is the one way to reach 0xFF, though that byte itself reads back as a
    // plain space.
    EXPECT_EQ(UnicodeToCp437(0x00A0), 0xFF);
    for (char32_t none : {char32_t(0x20AC), char32_t(0x1F600), char32_t(0x0100), char32_t(0)}) {
        EXPECT_EQ(UnicodeToCp437(none), -1) << std::hex << uint32_t(none);
    }
}

struct FallbackCase {
    uint8_t byte;
    char character;
    bool dec;
};
// Double lines share the characters of single ones: 0xCD and 0xC4 both give 'q', 0xC9 and 0xDA
// both 'l'.
constexpr FallbackCase kFallbacks[] = {
    {0xC4, 'q', true},  {0xB3, 'x', true},  {0xDA, 'l', true},  {0xBF, 'k', true},
    {0xC0, 'm', true},  {0xD9, 'j', true},  {0xC5, 'n', true},  {0xCD, 'q', true},
    {0xC9, 'l', true},  {0xB1, 'a', true},  {0xF8, 'f', true},  {0x41, 'A', false},
    {0x1A, '>', false}, {0x01, 'o', false}, {0x82, 'e', false}, {0xDB, '#', false},
    {0x00, ' ', false}, {0xFF, ' ', false},
};

TEST(Cp437, FallbackUsesDecLinesForBoxesAndAsciiElsewhere) {
    for (const FallbackCase& c : kFallbacks) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(Cp437Fallback(c.byte).character, c.character);
        EXPECT_EQ(Cp437Fallback(c.byte).decGraphics, c.dec);
    }
    for (int b = 0; b < 256; ++b) {
        const auto g = Cp437Fallback(static_cast<uint8_t>(b));
        EXPECT_TRUE(g.character >= 0x20 && g.character <= 0x7E) << b;
        if (b >= 0xB3 && b <= 0xDA) {
            EXPECT_TRUE(g.decGraphics) << "box line " << b;
        }
        if (b >= 0x20 && b < 0x7F) {
            EXPECT_EQ(g.character, char(b));
        }
    }
}

}  // namespace
