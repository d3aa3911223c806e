// libvterm fed straight from the bytes a connection carried.
#include "tests/bbs/byte_screen.h"

#include <vterm.h>

namespace bbs {
namespace {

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

}  // namespace

ByteScreen::ByteScreen(int columns, int rows)
    : columns_(columns), rows_(rows), vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
}

ByteScreen::~ByteScreen() {
    vterm_free(vt_);
}

void ByteScreen::Feed(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string ByteScreen::RowText(int row) const {
    std::string text;
    for (int column = 0; column < columns_; ++column) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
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

bool ByteScreen::Contains(std::string_view utf8) const {
    for (int row = 1; row <= rows_; ++row) {
        if (RowText(row).find(utf8) != std::string::npos) return true;
    }
    return false;
}

}  // namespace bbs
