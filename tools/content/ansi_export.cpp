// A picture as an ANSI-art file, the form art editors write and art viewers read, with its
// SAUCE record.
#include <string>

#include "console/model/colours.h"
#include "tools/content/exports.h"

namespace content_tool {

namespace {

// SAUCE flags: blink, not iCE colours (bit 0 clear); 9-dot letter spacing (bits 1-2 = 10b); the
// shape of the PC's screen, whose dots were taller than wide, to be stretched (bits 3-4 = 01b).
constexpr uint8_t kSauceFlags = 0x04 | 0x08;
constexpr std::string_view kSauceFontName = "IBM VGA";

// Bytes that art viewers act on instead of drawing (tab, line feed, carriage return, end of
// file, escape) go out as spaces, and so does 00h, which some end a string on; the .bin keeps
// them. The VGA draws 00h as a blank, so only the others change what a viewer shows.
bool IsActedOn(uint8_t c) {
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x1A || c == 0x1B;
}

uint8_t ExportedGlyph(uint8_t c) {
    return IsActedOn(c) ? ' ' : c;
}

// A cell an editor leaves out at the end of a row: nothing drawn on black.
bool IsBlankOnBlack(uint8_t glyph, uint8_t attribute) {
    return ExportedGlyph(glyph) == ' ' && console::AttributeBackground(attribute) == 0;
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

void AppendSgr(std::string& out, uint8_t attribute) {
    const int foreground = console::AttributeForeground(attribute);
    const int background = console::AttributeBackground(attribute);
    // Art viewers take bold as the bright half of the foreground, as ANSI.SYS did.
    out += "\x1b[0";
    if (foreground >= 8) out += ";1";
    out += ";3" + std::to_string(console::kAnsiColourOrder[foreground & 7]);
    out += ";4" + std::to_string(console::kAnsiColourOrder[background]);
    out += 'm';
}

}  // namespace

std::string FormatAnsi(const console::ScreenPicture& picture, std::string_view title) {
    std::string out;
    int current = -1;
    for (int row = 1; row <= console::kRows; ++row) {
        const auto glyphAt = [&](int column) {
            return picture.bytes[console::CellIndex(column, row) * 2];
        };
        const auto attributeAt = [&](int column) {
            return picture.bytes[console::CellIndex(column, row) * 2 + 1];
        };
        int end = console::kColumns;
        while (end > 0 && IsBlankOnBlack(glyphAt(end), attributeAt(end)))
            --end;
        // Viewers size the image by the last cell written: the last row keeps one cell so that
        // the picture stays 25 rows high.
        if (row == console::kRows && end == 0) end = 1;
        for (int column = 1; column <= end; ++column) {
            if (attributeAt(column) != current) {
                current = attributeAt(column);
                AppendSgr(out, static_cast<uint8_t>(current));
            }
            out += static_cast<char>(ExportedGlyph(glyphAt(column)));
        }
        // A write in column 80 wraps to the next row, so a full row needs no line end.
        if (end < console::kColumns && row < console::kRows) out += "\r\n";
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
    out += static_cast<char>(kSauceFlags);
    AppendPadded(out, kSauceFontName, 22, '\0');
    return out;
}

}  // namespace content_tool
