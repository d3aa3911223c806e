// Teletype output: control bytes, wrap, scroll inside a window, and break at a write.
#include <gtest/gtest.h>

#include <string>

#include "console/headless/headless.h"

namespace {

using namespace console;
using namespace std::string_view_literals;
using headless::AttributeAt;
using headless::CharAt;
using headless::RowText;

// Sends text through both WriteText overloads and compares display memory, cursor, beeps and exit
// code with what teletype output should leave. A table covers the control bytes on one fixed
// window; single tests cover wrapping, scrolling and a break. Each fixture resets the shared
// Console and headless state first, so tests that set no window run on the full screen. This class
// hides the function of the same name, which is why the calls are written console::WriteText.
class WriteText : public ::testing::Test {
  protected:
    void SetUp() override { headless::Reset(); }
};

// The name becomes part of the gtest test name, so it must be unique and hold only letters, digits
// or underscores. The text is a string_view so that it can carry a zero byte.
struct ControlCase {
    const char* name;
    std::string_view text;
    int startColumn, startRow;  // relative to the window (10,5)-(30,12)
    int column, row;            // cursor afterwards, relative
    int beeps;
    std::string_view rowOne;  // window row 1 as the screen shows it (columns 10-30)
};

std::ostream& operator<<(std::ostream& out, const ControlCase& c) {
    return out << c.name;
}

class ControlBytes : public ::testing::TestWithParam<ControlCase> {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_P(ControlBytes, MoveTheCursorAndStoreNothing) {
    const ControlCase c = GetParam();
    SetTextWindow(10, 5, 30, 12);
    MoveCursor(c.startColumn, c.startRow);
    console::WriteText(c.text);
    // Subtracting left - 1 = 9, and top - 1 = 4 on the next line, turns screen coordinates back
    // into the window's 1-based ones.
    EXPECT_EQ(Console.cursorColumn - 9, c.column);
    EXPECT_EQ(Console.cursorRow - 4, c.row);
    EXPECT_EQ(headless::BeepCount(), c.beeps);
    // 21 is the full window width, 30 - 10 + 1, so each expected row is padded with blanks to that
    // length.
    EXPECT_EQ(RowText(5, 10, 21), c.rowOne);
}

// A line feed alone keeps the column: "ab" leaves the cursor at 3, the feed moves it to row 2, and
// "cd" takes it to 5. Strings with a zero byte need the sv suffix, as conversion from a plain
// literal would stop at that byte.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ControlBytes,
    ::testing::Values(
        ControlCase{"BellBeepsOnly", "\a\a", 4, 1, 4, 1, 2, "                     "},
        ControlCase{"BackspaceErasesNothing", "ab\b", 1, 1, 2, 1, 0, "ab                   "},
        ControlCase{"BackspaceStopsAtLeftEdge", "\b\b", 2, 1, 1, 1, 0, "                     "},
        ControlCase{"BackspaceThenOverwrite", "ab\bc", 1, 1, 3, 1, 0, "ac                   "},
        ControlCase{"CarriageReturnToLeftEdge", "abc\rX", 1, 1, 2, 1, 0, "Xbc                  "},
        ControlCase{"LineFeedKeepsColumn", "ab\ncd", 1, 1, 5, 2, 0, "ab                   "},
        ControlCase{"CrLf", "ab\r\ncd", 1, 1, 3, 2, 0, "ab                   "},
        ControlCase{"OtherLowBytesAreGlyphs", "\x01\x1b\x7f\xff"sv, 1, 1, 5, 1, 0,
                    "\x01\x1b\x7f\xff                 "},
        ControlCase{"NulIsAGlyph", "\0a"sv, 1, 1, 3, 1, 0, "\0a                   "sv}),
    [](const auto& info) { return std::string(info.param.name); });

// The window is five columns wide, so 'e' fills column 14 and wraps; 'f' and 'g' take columns 10
// and 11 of row 6, leaving the cursor at 12.
TEST_F(WriteText, StoresInCurrentAttributeAndWrapsAtTheWindowEdge) {
    SetTextWindow(10, 5, 14, 8);
    SetForeground(14);
    SetBackground(1);
    console::WriteText("abcdefg");
    EXPECT_EQ(RowText(5, 10, 5), "abcde");
    EXPECT_EQ(RowText(6, 10, 5), "fg   ");
    EXPECT_EQ(CharAt(15, 5), ' ');  // nothing past the window's right edge
    EXPECT_EQ(AttributeAt(10, 5), 0x1E);
    EXPECT_EQ(AttributeAt(11, 6), 0x1E);
    // The cell after 'g' keeps the attribute it had after the reset, since wrapping without a
    // scroll fills nothing.
    EXPECT_EQ(AttributeAt(12, 6), 0x07);
    EXPECT_EQ(Console.cursorColumn, 12);
    EXPECT_EQ(Console.cursorRow, 6);
}

TEST_F(WriteText, LastColumnWrapsTheCursorAtOnce) {
    MoveCursor(79, 3);
    console::WriteText("ab");
    EXPECT_EQ(CharAt(80, 3), 'b');
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 4);
}

TEST_F(WriteText, ScrollsOnlyTheWindowAndFillsTheNewLineInCurrentAttribute) {
    // Mark every cell with its own character so any cell moved or lost shows.
    for (int cell = 0; cell < kCells; ++cell) {
        // Vertical neighbours are 80 cells apart and 80 mod 75 is 5, so a row that failed to move
        // up shows different characters.
        Console.displayMemory[cell * 2] = static_cast<uint8_t>('0' + cell % 75);
        Console.displayMemory[cell * 2 + 1] = 0x4F;
    }
    // The snapshot is taken before the write, because the expected cells are worked out from the
    // contents before the scroll.
    const TextConsole before = Console;
    SetTextWindow(10, 5, 30, 12);
    SetForeground(15);
    SetBackground(2);
    MoveCursor(21, 8);  // the window's bottom-right cell: writing it scrolls at once
    console::WriteText('Z');
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const int cell = ((row - 1) * kColumns + column - 1) * 2;
            uint8_t character = before.displayMemory[cell];
            uint8_t attribute = before.displayMemory[cell + 1];
            const bool inside = column >= 10 && column <= 30 && row >= 5 && row <= 12;
            if (inside && row < 12) {
                // A scrolled cell takes both bytes from the row below; the attribute needs no
                // lookup, as every cell started with 0x4F.
                character = before.displayMemory[cell + kColumns * 2];
                // 'Z' was stored at (30, 12) and then carried up one row by the scroll it caused,
                // keeping its attribute 0x2F (background 2, foreground 15).
                if (row == 11 && column == 30) {
                    character = 'Z';
                    attribute = 0x2F;
                }
            } else if (inside) {
                character = ' ';
                attribute = 0x2F;
            }
            ASSERT_EQ(CharAt(column, row), character) << column << "," << row;
            ASSERT_EQ(AttributeAt(column, row), attribute) << column << "," << row;
        }
    }
    EXPECT_EQ(Console.cursorColumn, 10);
    EXPECT_EQ(Console.cursorRow, 12);
}

// The feed after "three" comes on the last row, so "one" scrolls off. With no carriage return the
// column stays at 6, which puts five blanks before "four".
TEST_F(WriteText, LineFeedOnTheBottomRowScrolls) {
    SetTextWindow(1, 1, 80, 3);
    console::WriteText("one\r\ntwo\r\nthree\nfour");
    EXPECT_EQ(RowText(1), "two");
    EXPECT_EQ(RowText(2), "three");
    EXPECT_EQ(RowText(3), "     four");
    EXPECT_EQ(RowText(4), "");
}

TEST_F(WriteText, OneCellWindowScrollsEachByteAwayAndKeepsTheCursorInIt) {
    SetTextWindow(40, 12, 40, 12);
    console::WriteText("abc");
    // Each byte wraps and scrolls the one-cell window, so nothing written stays.
    EXPECT_EQ(CharAt(40, 12), ' ');
    // The neighbour stays blank too, so no byte spilled past the window's right edge.
    EXPECT_EQ(CharAt(41, 12), ' ');
    EXPECT_EQ(Console.cursorColumn, 40);
    EXPECT_EQ(Console.cursorRow, 12);
}

// Neither text reaches the screen: WriteText checks for a break before it stores its first byte,
// so the program ends inside the first call.
void WriteAfterBreak() {
    console::WriteText("before");
    console::WriteText("after");
}

// Keys are fed as well as the break, so that finding none left afterwards proves something. The
// "^C" stands alone on row 1 and the cursor is at the start of row 2.
TEST_F(WriteText, BreakEndsTheProgramAtTheNextWrite) {
    headless::FeedBreak();
    headless::FeedKeys("ab");
    EXPECT_EQ(headless::RunProgram(WriteAfterBreak), 255);
    EXPECT_EQ(RowText(1), "^C");
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 2);
    EXPECT_EQ(headless::KeysLeft(), 0);  // the keyboard buffer was emptied
}

}  // namespace
