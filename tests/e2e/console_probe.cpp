// A test program for the terminal device: paints every glyph and every colour pair, writes
// text, echoes the codes of the keys it reads, reads a line on F1, and ends with 0 on Esc.
// Not shipped; the console end-to-end tests run it in a pseudo-terminal.
//
// Layout: rows 1-8 the 256 glyphs (32 per row from column 1, attribute 07h); rows 10-17 the
// 16x8 colour pairs (row 10 + background, column 1 + foreground, an 'X' in that attribute);
// row 19 a title; rows 20-25 a window (columns 1-80) where key codes and lines are written.
#include <cstdio>
#include <cstring>

#include "console/console.h"

namespace {

constexpr int kGlyphRow = 1;
constexpr int kColourRow = 10;
constexpr int kTitleRow = 19;
constexpr int kLogTop = 20;

console::ScreenPicture ProbePicture() {
    console::ScreenPicture p{};
    for (int cell = 0; cell < console::kCells; ++cell) {
        p.bytes[cell * 2] = ' ';
        p.bytes[cell * 2 + 1] = 0x07;
    }
    for (int glyph = 0; glyph < 256; ++glyph) {
        const int cell = (kGlyphRow - 1 + glyph / 32) * console::kColumns + glyph % 32;
        p.bytes[cell * 2] = static_cast<uint8_t>(glyph);
    }
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const int cell = (kColourRow - 1 + background) * console::kColumns + foreground;
            p.bytes[cell * 2] = 'X';
            p.bytes[cell * 2 + 1] = static_cast<uint8_t>(background << 4 | foreground);
        }
    }
    return p;
}

const console::ScreenPicture kPicture = ProbePicture();

void WriteNumber(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%d", n);
    console::WriteText(text);
}

}  // namespace

int main() {
    console::StartConsole();
    console::ShowPicture(kPicture);
    console::MoveCursor(1, kTitleRow);
    console::SetForeground(14);
    console::SetBackground(1);
    console::WriteText("console probe: keys echo below, F1 reads a line, Esc ends");
    console::SetTextWindow(1, kLogTop, console::kColumns, console::kRows);
    console::SetForeground(7);
    console::SetBackground(0);
    console::WriteText("ready");
    for (;;) {
        const uint8_t key = console::ReadKeyByte();
        if (key == 27) {
            console::WriteText("\r\nbye");
            console::EndProgram(0);
        }
        if (key == 0) {
            const uint8_t scan = console::ReadKeyByte();
            console::WriteText("\r\nkey 0 ");
            WriteNumber(scan);
            if (scan == 59) {
                console::WriteText("\r\nline? ");
                char line[console::kInputLineMax + 1];
                const int length = console::ReadInputLine(line);
                line[length] = '\0';
                console::WriteText("line [");
                console::WriteText(std::string_view(line, length));
                console::WriteText("]");
            }
            continue;
        }
        console::WriteText("\r\nkey ");
        WriteNumber(key);
        if (key == 7) console::WriteText('\a');
    }
}
