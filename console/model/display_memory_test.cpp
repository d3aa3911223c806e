// Start state, pictures, character runs and the attribute bit rules.
#include <gtest/gtest.h>

#include <cstring>

#include "console/headless/headless.h"

namespace {

using namespace console;
using headless::AttributeAt;
using headless::CharAt;

// Console is one global record for the whole test program, so each test begins with a Reset; a
// window or colour left by one test would otherwise shift the results of the next.
class DisplayMemory : public ::testing::Test {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_F(DisplayMemory, StartStateIsBlankScreenWholeWindowCursorHome) {
    // Dirty every part of the record first, so the start state must really set each one.
    std::memset(&Console, 0x9C, sizeof Console);
    // Called directly, because SetUp has already left a correct start state that would hide a
    // field StartConsole fails to set.
    StartConsole();
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            ASSERT_EQ(CharAt(column, row), ' ') << column << "," << row;
            ASSERT_EQ(AttributeAt(column, row), 0x07) << column << "," << row;
        }
    }
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 1);
    EXPECT_EQ(Console.textWindow.left, 1);
    EXPECT_EQ(Console.textWindow.top, 1);
    EXPECT_EQ(Console.textWindow.right, 80);
    EXPECT_EQ(Console.textWindow.bottom, 25);
    // StartConsole takes this from the first cell's attribute byte with bit 7 masked off, so it
    // must blank the screen before it reads: 0x07 & 0x7F gives 0x07, while the dirty 0x9C would
    // give 0x1C.
    EXPECT_EQ(Console.currentAttribute, 0x07);
}

TEST_F(DisplayMemory, ShowPictureCopiesEveryByteAndLeavesCursorWindowAttribute) {
    static ScreenPicture picture;
    // Neighbouring bytes differ by 7 (3, 10, 17 and so on, modulo 256), so a copy shifted by one
    // byte, or one that skips the attributes, fails the comparison.
    for (int i = 0; i < kScreenBytes; ++i)
        picture.bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    SetTextWindow(3, 4, 20, 10);
    MoveCursor(5, 6);
    SetForeground(14);
    SetBackground(1);
    ShowPicture(picture);
    EXPECT_EQ(std::memcmp(Console.displayMemory, picture.bytes, kScreenBytes), 0);
    // MoveCursor counts from the window's corner while the record holds screen places: column 3 +
    // 5 - 1 = 7, row 4 + 6 - 1 = 9.
    EXPECT_EQ(Console.cursorColumn, 7);
    EXPECT_EQ(Console.cursorRow, 9);
    EXPECT_EQ(Console.textWindow.left, 3);
    EXPECT_EQ(Console.textWindow.bottom, 10);
    EXPECT_EQ(Console.currentAttribute, 0x1E);
}

// The expected range is given in screen cells, not as an index into the characters. A row that
// must store nothing has touchedCount 0, and its touchedFirst then has no effect.
struct PutCase {
    int firstCell, count;
    int touchedFirst, touchedCount;  // cells that must take the new characters
};

std::ostream& operator<<(std::ostream& out, const PutCase& c) {
    return out << "PutCharacters(" << c.firstCell << ", " << c.count << ")";
}

class PutCharactersTable : public ::testing::TestWithParam<PutCase> {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_P(PutCharactersTable, StoresCharactersOnlyInScreenCellsAndKeepsAttributes) {
    const PutCase c = GetParam();
    // Distinct attributes per cell show any attribute write; 'x' characters show any stray cell.
    for (int cell = 0; cell < kCells; ++cell) {
        Console.displayMemory[cell * 2] = 'x';
        // The cast keeps the low byte of the cell number, so cell 300 holds 44; the check after
        // the call casts in the same way.
        Console.displayMemory[cell * 2 + 1] = static_cast<uint8_t>(cell);
    }
    // A row's count must not exceed 64, since PutCharacters reads one array element for each cell
    // it stores.
    uint8_t characters[64];
    for (int i = 0; i < 64; ++i)
        characters[i] = static_cast<uint8_t>('A' + i % 26);
    const int cursorColumn = Console.cursorColumn;
    PutCharacters(c.firstCell, characters, c.count);
    for (int cell = 0; cell < kCells; ++cell) {
        const bool touched = cell >= c.touchedFirst && cell < c.touchedFirst + c.touchedCount;
        // Skipped cells still use up their characters: with firstCell -3, cell 0 shows
        // characters[3], which is 'D'. The index is evaluated only for touched cells, so it stays
        // inside the array.
        const uint8_t expected = touched ? characters[cell - c.firstCell] : 'x';
        ASSERT_EQ(Console.displayMemory[cell * 2], expected) << "cell " << cell;
        ASSERT_EQ(Console.displayMemory[cell * 2 + 1], static_cast<uint8_t>(cell))
            << "cell " << cell;
    }
    EXPECT_EQ(Console.cursorColumn, cursorColumn);
}

// PutCharacters stops at i when firstCell >= 2000 - i: from 1995 that is i = 5, after five cells.
// The last row stops at i = 0, where adding first would pass the largest int at i = 48. Counts of
// 0 and -4 never enter the loop.
INSTANTIATE_TEST_SUITE_P(Cells, PutCharactersTable,
                         ::testing::Values(PutCase{560, 10, 560, 10},  // column 1 of row 8
                                           PutCase{0, 1, 0, 1},
                                           PutCase{79, 3, 79, 3},       // across a row end
                                           PutCase{1995, 10, 1995, 5},  // past cell 1999: ignored
                                           PutCase{1999, 1, 1999, 1}, PutCase{2000, 5, 0, 0},
                                           PutCase{-3, 6, 0, 3},  // cells before 0 skipped
                                           PutCase{100, 0, 0, 0}, PutCase{100, -4, 0, 0},
                                           PutCase{2147483600, 64, 0, 0}));

struct ColourCase {
    uint8_t before;
    bool foreground;
    int colour;
    uint8_t after;
};

std::ostream& operator<<(std::ostream& out, const ColourCase& c) {
    // Without the conversion to int, the stream would print the uint8_t as a character instead of
    // a number.
    return out << "attribute " << int{c.before}
               << (c.foreground ? " SetForeground(" : " SetBackground(") << c.colour << ")";
}

class ColourTable : public ::testing::TestWithParam<ColourCase> {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_P(ColourTable, ChangesOnlyItsBits) {
    const ColourCase c = GetParam();
    Console.currentAttribute = c.before;
    if (c.foreground) {
        SetForeground(c.colour);
    } else {
        SetBackground(c.colour);
    }
    EXPECT_EQ(Console.currentAttribute, c.after);
}

// SetForeground keeps only bits 4-6, so 0x9F becomes 0x10 and then 0x12 with colour 2.
// SetBackground keeps bit 7 and the low four bits, so 0x9E becomes 0x8E and then 0xAE. Colours are
// masked too: foreground 16 acts as 0, background 9 as 1.
INSTANTIATE_TEST_SUITE_P(
    Bits, ColourTable,
    ::testing::Values(ColourCase{0x17, true, 14, 0x1E},  // background kept
                      ColourCase{0x9F, true, 2, 0x12},   // blink cleared by foreground
                      ColourCase{0x70, true, 15, 0x7F}, ColourCase{0x00, true, 16, 0x00},
                      ColourCase{0x1E, false, 4, 0x4E},  // foreground kept
                      ColourCase{0x9E, false, 2, 0xAE},  // blink kept by background
                      ColourCase{0x07, false, 9, 0x17},  // colour mod 8
                      ColourCase{0x47, false, 0, 0x07}));

}  // namespace
