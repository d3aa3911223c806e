// The shared UTF-8 decoder: what each byte string decodes to, as characters and invalid marks.
#include "console/cp437/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// Decodes bytes as both users do: an invalid step is one '?', a character its code point in
// U+ form; a cut-off character at the end is one '?'.
std::string Decoded(std::string_view bytes) {
    console::Utf8Decoder d{};
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char32_t c = 0;
        switch (console::DecodeUtf8Byte(d, static_cast<uint8_t>(bytes[i]), c)) {
            case console::Utf8Step::kMore:
                break;
            case console::Utf8Step::kCharacter:
                out += "U+" + std::to_string(static_cast<unsigned>(c)) + " ";
                break;
            case console::Utf8Step::kInvalid:
                out += "? ";
                break;
            case console::Utf8Step::kInvalidBefore:
                out += "? ";
                --i;
                break;
        }
    }
    if (d.left > 0) out += "? ";
    return out;
}

TEST(Utf8, DecodesAndRejects) {
    const struct {
        const char* name;
        std::string_view bytes;
        const char* decoded;
    } cases[] = {
        {"ASCII", "A", "U+65 "},
        {"two bytes", "\xc3\xa9", "U+233 "},
        {"three bytes", "\xe2\x94\x80", "U+9472 "},
        {"four bytes", "\xf0\x9f\x98\x80", "U+128512 "},
        {"overlong slash", "\xc0\xaf", "? ? "},
        {"overlong three bytes", "\xe0\x80\xaf", "? "},
        {"surrogate", "\xed\xa0\x80", "? "},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "? "},
        {"lead F5", "\xf5", "? "},
        {"stray continuation",
         "\x80"
         "A",
         "? U+65 "},
        {"broken by ASCII: the ASCII counts",
         "\xe2\x94"
         "A",
         "? U+65 "},
        {"broken by a new lead", "\xc3\xc3\xa9", "? U+233 "},
        {"cut off at the end", "\xe2\x94", "? "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decoded(c.bytes), c.decoded) << c.name;
}

}  // namespace
