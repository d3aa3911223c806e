// A picture as an ANSI-art file, the form ANSI editors and BBS viewers read, with its SAUCE
// record.
#include <cstring>

#include "tools/content/colours.h"
#include "tools/content/exports.h"

namespace content_tool {

namespace {

// PC colour n is ANSI colour kAnsiColour[n mod 8]: the PC has blue in bit 0, ANSI red.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bytes that ANSI.SYS acts on instead of showing: they go out as spaces (.bin keeps them).
bool IsActedOn(uint8_t c) {
    return c == 0x00 || c == 0x07 || c == 0x08 || c == 0x09 || c == 0x0A || c == 0x0D ||
           c == 0x1A || c == 0x1B;
}

void AppendPadded(std::string& out, std::string_view text, size_t width, char pad) {
    const std::string_view cut = text.substr(0, width);
    out += cut;
    out.append(width - cut.size(), pad);
}

void AppendLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::string FormatAnsi(const console::ScreenPicture& picture, std::string_view title) {
    std::string out;
    int current = -1;
    for (int row = 0; row < console::kRows; ++row) {
        for (int column = 0; column < console::kColumns; ++column) {
            const int cell = row * console::kColumns + column;
            const uint8_t glyph = picture.bytes[cell * 2];
            const uint8_t attribute = picture.bytes[cell * 2 + 1];
            if (attribute != current) {
                // ANSI-art viewers take bold as the bright half of the foreground, as ANSI.SYS did.
                out += "\x1b[0";
                if (Foreground(attribute) >= 8) out += ";1";
                out += ";3" + std::to_string(kAnsiColour[Foreground(attribute) & 7]);
                out += ";4" + std::to_string(kAnsiColour[Background(attribute)]);
                out += 'm';
                current = attribute;
            }
            out += static_cast<char>(IsActedOn(glyph) ? ' ' : glyph);
        }
        out += "\r\n";
    }
    out += "\x1b[0m";
    const auto fileSize = static_cast<uint32_t>(out.size());
    out += '\x1a';

    // SAUCE 00: 128 bytes. The date is the issue's, so that the output does not change by day.
    out += "SAUCE00";
    AppendPadded(out, title, 35, ' ');
    AppendPadded(out, "The QAX Report", 20, ' ');
    AppendPadded(out, "QAX", 20, ' ');
    out += "19911019";
    AppendLe(out, fileSize, 4);
    out += '\x01';  // data type: character
    out += '\x01';  // file type: ANSi
    AppendLe(out, console::kColumns, 2);
    AppendLe(out, console::kRows, 2);
    AppendLe(out, 0, 2);
    AppendLe(out, 0, 2);
    out += '\x00';  // no comment lines
    out += '\x02';  // flags: no iCE colours, 8-pixel letter spacing
    AppendPadded(out, "IBM VGA", 22, '\0');
    return out;
}

}  // namespace content_tool
