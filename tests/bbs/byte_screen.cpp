// libvterm fed straight from the bytes a connection carried.
#include "tests/bbs/byte_screen.h"

#include <iconv.h>
#include <vterm.h>

namespace bbs {
namespace {

// Bytes given to Feed go into a libvterm terminal, and the other methods read the resulting screen
// back as UTF-8 text or as a cursor position. For a code page 437 caller, Feed first turns glyph
// bytes into UTF-8, because the terminal is set to decode UTF-8; other callers' bytes go in
// untouched. The terminal keeps its state between calls, so the readers show the sum of everything
// fed so far. Positions are 1-based outside and 0-based in libvterm, and the readers convert
// between the two.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The glyph of a code page 437 byte from 80h up, by iconv: an oracle of its own, apart from the
// programs' table (the two agree from 80h up; they differ only in the control range).
std::string Cp437High(unsigned char byte) {
    // Opened on the first call and kept for the life of the process. Each call converts one whole
    // character, so no state carries over from byte to byte.
    static const iconv_t convert = iconv_open("UTF-8", "CP437");
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* from = in;
    char* to = out;
    size_t inLeft = 1, outLeft = sizeof out;
    if (convert == reinterpret_cast<iconv_t>(-1) ||
        iconv(convert, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1)) {
        return "?";
    }
    // iconv lowers outLeft by what it wrote: a three-byte glyph leaves 5 of 8, so the string takes
    // 3 bytes.
    return std::string(out, sizeof out - outLeft);
}

// The PC's glyphs of the control range, 01h-1Fh, and of 7Fh: a test's own copy, apart from the
// programs' table. A code page 437 terminal draws them, but for those it acts on.
constexpr std::string_view kControlGlyphs[] = {
    "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022", "\u25D8",
    "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C", "\u25BA",
    "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8", "\u2191",
    "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC"};
// Bell, backspace, tab, line feed, carriage return and escape reach libvterm as controls; drawn as
// glyphs, they would break line ends and escape sequences.
constexpr std::string_view kActedOn("\x07\x08\x09\x0a\x0d\x1b");

}  // namespace

ByteScreen::ByteScreen(int columns, int rows, bool cp437)
    : columns_(columns), rows_(rows), cp437_(cp437), vt_(vterm_new(rows, columns)) {
    // Without this, libvterm would not join the multi-byte glyphs that Feed builds into single
    // characters.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

ByteScreen::~ByteScreen() {
    // This also frees the screen, which belongs to the terminal, so screen_ needs no release of
    // its own.
    vterm_free(vt_);
}

void ByteScreen::Feed(std::string_view bytes) {
    if (!cp437_) {
        vterm_input_write(vt_, bytes.data(), bytes.size());
        return;
    }
    std::string text;
    for (char c : bytes) {
        // Plain char may be signed, and then bytes from 80h up would be negative and fail the
        // range checks below.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x01 && byte < 0x20 && kActedOn.find(c) == std::string_view::npos) {
            // The table starts at 01h, so 01h takes entry 0 and 1Fh entry 30, the last. A zero
            // byte has no entry and passes through unchanged further down.
            text += kControlGlyphs[byte - 1];
        } else if (byte == 0x7F) {
            text += "\u2302";
        } else if (byte < 0x80) {
            text += c;
        } else {
            text += Cp437High(byte);
        }
    }
    vterm_input_write(vt_, text.data(), text.size());
}

std::string ByteScreen::RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
        // A cell never written holds 0 and is read as a space, which keeps later glyphs in their
        // columns.
        AppendUtf8(text, cell.chars[0] == 0 ? ' ' : cell.chars[0]);
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string ByteScreen::ScreenText() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row)
        text += RowText(row) + "\n";
    return text;
}

std::string ByteScreen::CellsText() const {
    std::string text;
    // Takes the colour by value, since the conversion overwrites it in place; palette and default
    // colours thus compare as plain RGB.
    auto colour = [&](VTermColor c) {
        vterm_screen_convert_color_to_rgb(screen_, &c);
        return std::to_string(c.rgb.red) + "," + std::to_string(c.rgb.green) + "," +
               std::to_string(c.rgb.blue);
    };
    for (int row = 0; row < rows_; ++row) {
        for (int column = 0; column < columns_; ++column) {
            VTermScreenCell cell{};
            vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
            uint32_t c = cell.chars[0] == 0 ? ' ' : cell.chars[0];
            const std::string bg = colour(cell.bg);
            const std::string fg = colour(cell.fg) + (cell.attrs.bold ? "b" : "");
            // Folding these cases into a space makes cells that look alike give the same text,
            // however they were drawn.
            if (c == 0xA0 || fg == bg) c = ' ';  // nothing but the background shows
            AppendUtf8(text, c);
            if (c == 0x2588) {
                text += "[/" + fg + "]";  // the full block shows its foreground only
            } else if (c == ' ') {
                text += "[" + bg + "]";
            } else {
                // A bold white A on blue, for example, gives A[0,0,170/255,255,255b].
                text += "[" + bg + "/" + fg + "]";
            }
        }
        text += "\n";
    }
    return text;
}

int ByteScreen::CursorColumn() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

int ByteScreen::CursorRow() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

// Searches row by row, so text that wraps onto the next row is not found, nor are spaces that
// RowText trimmed from a row's end.
bool ByteScreen::Contains(std::string_view utf8) const {
    for (int row = 1; row <= rows_; ++row) {
        if (RowText(row).find(utf8) != std::string::npos) return true;
    }
    return false;
}

}  // namespace bbs
