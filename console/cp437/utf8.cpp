// The UTF-8 decoder shared by the terminal's key decoder and the content tool's reader.
#include "console/cp437/utf8.h"

namespace console {

// Keeps the partial character in d between calls: a lead byte sets how many bytes must follow, and
// each continuation byte shifts in six bits. Start with a zeroed d; code is written only when a
// character is complete.
Utf8Step DecodeUtf8Byte(Utf8Decoder& d, uint8_t byte, char32_t& code) {
    if (d.left == 0) {
        if (byte < 0x80) {
            code = byte;
            return Utf8Step::kCharacter;
        }
        if (byte >= 0xC2 && byte <= 0xDF) {
            d.code = byte & 0x1F;
            d.left = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            d.code = byte & 0x0F;
            d.left = 2;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            d.code = byte & 0x07;
            d.left = 3;
        } else {
            return Utf8Step::kInvalid;
        }
        d.length = d.left + 1;
        return Utf8Step::kMore;
    }
    if ((byte & 0xC0) != 0x80) {
        // Back between characters, so the same byte, fed again, is read as a lead.
        d.left = 0;
        return Utf8Step::kInvalidBefore;
    }
    d.code = (d.code << 6) | (byte & 0x3F);
    if (--d.left > 0) return Utf8Step::kMore;
    // Indexed by length, the smallest value that needs it: E0 80 AF yields 0x2F, below 0x800, and
    // is refused as overlong.
    constexpr char32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    const char32_t c = d.code;
    if (c < kShortest[d.length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return Utf8Step::kInvalid;
    }
    code = c;
    return Utf8Step::kCharacter;
}

}  // namespace console
