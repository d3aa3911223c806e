// The text window and the cursor's place in it.
#include <gtest/gtest.h>

#include "console/headless/headless.h"

namespace {

using namespace console;
using headless::AttributeAt;
using headless::CharAt;

// Checks the window rules by calling MoveCursor, SetTextWindow and ClearTextWindow and reading the
// outcome back from the global Console. Two tables drive the first two functions with accepted and
// refused input side by side, and clearing is compared cell by cell over the whole screen. Console
// outlives a single test, so each one resets it before setting up its window.
struct Rect {
    int left, top, right, bottom;
};

// The window is in screen coordinates, while column and row are relative to it. Refused cases put
// 0 in screenColumn and screenRow, which the test then does not read.
struct MoveCase {
    Rect window;
    int column, row;
    bool moves;
    int screenColumn, screenRow;  // when it moves
};

// gtest picks this up by argument-dependent lookup when it prints a failing parameter; without it
// the report would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << "window " << c.window << " MoveCursor(" << c.column << ", " << c.row << ")";
}

class MoveCursorTable : public ::testing::TestWithParam<MoveCase> {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_P(MoveCursorTable, PlacesRelativeToWindowOrIgnores) {
    const MoveCase c = GetParam();
    // The window must be valid and at least two cells each way, or the MoveCursor(2, 2) below
    // would itself be ignored.
    SetTextWindow(c.window.left, c.window.top, c.window.right, c.window.bottom);
    // Start away from the window's corner so an ignored move is told from a move to (1, 1).
    MoveCursor(2, 2);
    // For window (10,5)-(30,12) this saves (11, 6), the place an ignored move must leave
    // unchanged.
    const int column = Console.cursorColumn, row = Console.cursorRow;
    MoveCursor(c.column, c.row);
    if (c.moves) {
        EXPECT_EQ(Console.cursorColumn, c.screenColumn);
        EXPECT_EQ(Console.cursorRow, c.screenRow);
    } else {
        EXPECT_EQ(Console.cursorColumn, column);
        EXPECT_EQ(Console.cursorRow, row);
    }
}

// Window (10,5)-(30,12) has 21 columns and 8 rows, so (21, 8) lands on 10 + 21 - 1 = 30 and 5 + 8
// - 1 = 12. The extreme int values need the range check to come before that addition, which would
// overflow for 2147483647.
INSTANTIATE_TEST_SUITE_P(
    Places, MoveCursorTable,
    ::testing::Values(
        MoveCase{{1, 1, 80, 25}, 80, 25, true, 80, 25}, MoveCase{{1, 1, 80, 25}, 1, 1, true, 1, 1},
        MoveCase{{1, 1, 80, 25}, 81, 5, false, 0, 0}, MoveCase{{1, 1, 80, 25}, 5, 26, false, 0, 0},
        MoveCase{{10, 5, 30, 12}, 1, 1, true, 10, 5},
        MoveCase{{10, 5, 30, 12}, 21, 8, true, 30, 12},
        MoveCase{{10, 5, 30, 12}, 22, 3, false, 0, 0},  // column just outside
        MoveCase{{10, 5, 30, 12}, 3, 9, false, 0, 0},   // row just outside
        MoveCase{{10, 5, 30, 12}, 0, 3, false, 0, 0}, MoveCase{{10, 5, 30, 12}, 3, -1, false, 0, 0},
        MoveCase{{10, 5, 30, 12}, 2147483647, 1, false, 0, 0},
        MoveCase{{10, 5, 30, 12}, -2147483647 - 1, 1, false, 0, 0}));

struct WindowCase {
    Rect rect;
    bool accepted;
};

std::ostream& operator<<(std::ostream& out, const WindowCase& c) {
    return out << c.rect;
}

class SetTextWindowTable : public ::testing::TestWithParam<WindowCase> {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_P(SetTextWindowTable, AcceptsOnScreenRectanglesOnly) {
    const WindowCase c = GetParam();
    SetTextWindow(5, 6, 40, 20);
    // Puts the cursor at 5 + 3 - 1 = 7 and 6 + 4 - 1 = 9, so a refused call that still homed it to
    // (5, 6) would show.
    MoveCursor(3, 4);
    SetTextWindow(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    const TextWindow& w = Console.textWindow;
    if (c.accepted) {
        EXPECT_EQ(w.left, c.rect.left);
        EXPECT_EQ(w.top, c.rect.top);
        EXPECT_EQ(w.right, c.rect.right);
        EXPECT_EQ(w.bottom, c.rect.bottom);
        EXPECT_EQ(Console.cursorColumn, c.rect.left);
        EXPECT_EQ(Console.cursorRow, c.rect.top);
    } else {
        EXPECT_EQ(w.left, 5);
        EXPECT_EQ(w.top, 6);
        EXPECT_EQ(w.right, 40);
        EXPECT_EQ(w.bottom, 20);
        EXPECT_EQ(Console.cursorColumn, 7);
        EXPECT_EQ(Console.cursorRow, 9);
    }
}

// The four cases around the full screen each pass one limit by one, so a missing check on any
// single side fails its own case.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, SetTextWindowTable,
    ::testing::Values(WindowCase{{1, 1, 80, 25}, true}, WindowCase{{3, 8, 78, 22}, true},
                      WindowCase{{80, 25, 80, 25}, true},  // one cell
                      WindowCase{{1, 7, 80, 7}, true},     // one row
                      WindowCase{{10, 5, 9, 12}, false},   // empty: right before left
                      WindowCase{{10, 5, 30, 4}, false},   // empty: bottom above top
                      WindowCase{{0, 1, 80, 25}, false}, WindowCase{{1, 0, 80, 25}, false},
                      WindowCase{{1, 1, 81, 25}, false}, WindowCase{{1, 1, 80, 26}, false},
                      WindowCase{{81, 1, 90, 5}, false},  // wholly off screen
                      WindowCase{{-5, -5, -1, -1}, false}));

// Every cell starts as 'x' in 0x4F, which differs from the expected blank in both bytes, so a cell
// wrongly cleared or wrongly skipped is seen.
TEST(ClearTextWindow, FillsOnlyTheWindowInCurrentAttributeAndHomesCursor) {
    headless::Reset();
    for (int cell = 0; cell < kCells; ++cell) {
        Console.displayMemory[cell * 2] = 'x';
        Console.displayMemory[cell * 2 + 1] = 0x4F;
    }
    SetTextWindow(3, 2, 6, 4);
    MoveCursor(2, 2);
    // The colours must be set before the clear, which fills with the current attribute: background
    // 1 in the high four bits and foreground 14 in the low four give 0x1E.
    SetForeground(14);
    SetBackground(1);
    ClearTextWindow();
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const bool inside = column >= 3 && column <= 6 && row >= 2 && row <= 4;
            // ASSERT stops at the first wrong cell, where EXPECT could report up to 2000 of them.
            ASSERT_EQ(CharAt(column, row), inside ? ' ' : 'x') << column << "," << row;
            ASSERT_EQ(AttributeAt(column, row), inside ? 0x1E : 0x4F) << column << "," << row;
        }
    }
    // MoveCursor(2, 2) had left the cursor at (4, 3), so only homing explains (3, 2).
    EXPECT_EQ(Console.cursorColumn, 3);
    EXPECT_EQ(Console.cursorRow, 2);
}

}  // namespace
