#include "console/web/screen_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace console::web {
namespace {

constexpr uint8_t kBox = 0xB3;    // │
constexpr uint8_t kBlock = 0xDB;  // █

struct Screen {
    uint8_t cells[kScreenBytes];
    Screen() {
        for (int cell = 0; cell < kCells; ++cell) {
            cells[cell * 2] = ' ';
            cells[cell * 2 + 1] = 0x07;
        }
    }
    Screen& Put(int column, int row, const std::string& text, uint8_t attribute = 0x07) {
        for (size_t i = 0; i < text.size(); ++i) {
            cells[CellIndex(column + static_cast<int>(i), row) * 2] = static_cast<uint8_t>(text[i]);
            cells[CellIndex(column + static_cast<int>(i), row) * 2 + 1] = attribute;
        }
        return *this;
    }
};

std::string Said(const Spoken& spoken) {
    return std::string(reinterpret_cast<const char*>(spoken.text), spoken.length);
}

std::string Change(const Screen* before, int beforeColumn, int beforeRow, const Screen& now,
                   int column, int row) {
    Spoken spoken;
    ReadChange(before ? before->cells : nullptr, beforeColumn, beforeRow, now.cells, column, row,
               spoken);
    return Said(spoken);
}

// A menu of three entries right of a picture, as the section menus stand.
Screen Menu(int highlighted) {
    Screen screen;
    const char* labels[] = {"D/Generation", "Bloodwych", "Desperado ]["};
    for (int i = 0; i < 3; ++i) {
        screen.Put(2, 16 + i, std::string(4, static_cast<char>(kBlock)), 0x02);
        screen.Put(7, 16 + i, labels[i], i == highlighted ? 0x09 : 0x0F);
    }
    return screen;
}

TEST(ScreenReading, AMenuMoveChangingColoursAloneSaysTheNewHighlight) {
    const Screen before = Menu(0), now = Menu(1);
    EXPECT_EQ(Change(&before, 20, 16, now, 17, 17), "Bloodwych");
    EXPECT_EQ(Change(&now, 17, 17, Menu(2), 20, 18), "Desperado ][");
}

TEST(ScreenReading, ThePhraseAtTheCursorStopsAtThePicture) {
    Screen form;
    form.Put(1, 4, std::string(1, static_cast<char>(kBox)), 0x08)
        .Put(2, 4, "Board's Name:")
        .Put(18, 4, "Cinder  Hollow", 0x0B)
        .Put(44, 4, std::string(1, static_cast<char>(kBox)), 0x08)
        .Put(45, 4, "Home/HQ/Dist. Site/Member:");
    struct Case {
        int column;
        const char* said;
    } cases[] = {
        {32, "Board's Name: Cinder Hollow"},  // the blank cell after the answer
        {18, "Board's Name: Cinder Hollow"},
        {60, "Home/HQ/Dist. Site/Member:"},
        {44, ""},  // on the frame line itself
    };
    for (const Case& c : cases) {
        Spoken spoken;
        ReadCursorPhrase(form.cells, c.column, 4, spoken);
        EXPECT_EQ(Said(spoken), c.said) << "column " << c.column;
    }
    Spoken offScreen;
    ReadCursorPhrase(form.cells, 81, 4, offScreen);
    EXPECT_EQ(Said(offScreen), "");
}

TEST(ScreenReading, TypingSaysTheCharacterTypedOrErasedAlone) {
    Screen before;
    before.Put(2, 4, "Board's Name:").Put(18, 4, "Cinde", 0x0B);
    Screen now = before;
    now.Put(23, 4, "r", 0x0B);
    EXPECT_EQ(Change(&before, 23, 4, now, 24, 4), "r");
    EXPECT_EQ(Change(&now, 24, 4, before, 23, 4), "r");  // Backspace
    Screen spaced = now;
    spaced.Put(24, 4, " ", 0x0B);
    spaced.cells[CellIndex(24, 4) * 2 + 1] = 0x0C;  // the same blank, another colour
    EXPECT_EQ(Change(&now, 24, 4, spaced, 25, 4), "Board's Name: Cinder");
    // Enter: the cursor moves to the next answer, nothing else changes.
    Screen next = now;
    next.Put(2, 5, "Real Name/Age:");
    Screen nextBefore = next;
    EXPECT_EQ(Change(&nextBefore, 1, 5, next, 18, 5), "Real Name/Age:");
}

TEST(ScreenReading, TheFirstLineOfAListComesWithItsHeading) {
    Screen form;
    const std::string box(1, static_cast<char>(kBox));
    form.Put(44, 9, box).Put(45, 9, "SysOp(s)/Co-SysOp(s):").Put(80, 9, box);
    for (int row = 10; row <= 12; ++row) {
        form.Put(44, row, box).Put(80, row, box);
        form.Put(45, row, std::string(1, static_cast<char>('0' + row - 9)) + ".");
    }
    form.Put(2, 10, "Computer/HD:").Put(1, 20, ".").Put(1, 19, "Notes to Grey Falcon:");
    form.Put(1, 21, ".").Put(1, 22, ".Networks").Put(1, 23, "The  2.88  MB");
    form.Put(48, 10, "Cold Static");
    struct Case {
        int column, row;
        const char* said;
    } cases[] = {
        {47, 10, "SysOp(s)/Co-SysOp(s): 1. Cold Static"},
        {47, 11, "2."},
        {3, 20, "Notes to Grey Falcon: ."},
        {3, 21, "line 2"},
        {3, 22, "line 3 Networks"},
        {3, 23, "The 2.88 MB"},
        {18, 10, "Computer/HD:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Change(&form, 1, 1, form, c.column, c.row), c.said) << c.column << "," << c.row;
    }
}

TEST(ScreenReading, ColumnsOfNamesArePartedByCommasAndJustifiedTextIsNot) {
    Screen before, now;
    now.Put(1, 5, "Grey Falcon    Cold Static   Nightjar.    Ohm").Put(1, 6, "The  2.88  MB");
    EXPECT_EQ(Change(&before, 1, 1, now, 1, 1),
              "Grey Falcon, Cold Static, Nightjar. Ohm\nThe 2.88 MB");
}

TEST(ScreenReading, ABlankLineScrolledInIsSaidAsBlank) {
    Screen before, now;
    const char* lines[] = {"one", "two", "", "four", "five"};
    for (int i = 0; i < 4; ++i) {
        before.Put(5, 8 + i, lines[i]);
        now.Put(5, 8 + i, lines[i + 1]);
    }
    EXPECT_EQ(Change(&before, 4, 8, now, 4, 9), "five");
    Screen blankIn, blankBefore;
    const char* text[] = {"", "two", "three", "four", ""};
    for (int i = 0; i < 4; ++i) {
        blankBefore.Put(5, 8 + i, text[i]);
        blankIn.Put(5, 8 + i, text[i + 1]);
    }
    EXPECT_EQ(Change(&blankBefore, 1, 25, blankIn, 1, 25), "blank");
}

TEST(ScreenReading, AScrollSaysOnlyTheLinesItBringsIn) {
    Screen before, now;
    const char* lines[] = {"one", "two", "same", "same", "three"};
    for (int i = 0; i < 4; ++i) {
        before.Put(5, 8 + i, lines[i]);
        now.Put(5, 8 + i, lines[i + 1]);
    }
    before.Put(4, 8, std::string(1, static_cast<char>(kBlock)));
    now.Put(4, 9, std::string(1, static_cast<char>(kBlock)));
    // The marker carries the cursor; it stands on a picture character, so no phrase follows.
    EXPECT_EQ(Change(&before, 4, 8, now, 4, 9), "three");
}

TEST(ScreenReading, ARepeatedLineCountsOnceForEveryRowThatHeldIt) {
    Screen before, now;
    before.Put(5, 8, "same").Put(5, 9, "other");
    now.Put(5, 8, "same").Put(5, 9, "same");
    EXPECT_EQ(Change(&before, 1, 25, now, 1, 25), "same");
}

TEST(ScreenReading, TheFirstFrameSaysEveryRowWithTextThenThePhrase) {
    const Screen menu = Menu(0);
    EXPECT_EQ(Change(nullptr, 0, 0, menu, 19, 16),
              "D/Generation\nBloodwych\nDesperado ][\nD/Generation");
}

TEST(ScreenReading, NothingIsSaidWhenNothingChanged) {
    const Screen menu = Menu(1);
    EXPECT_EQ(Change(&menu, 17, 17, menu, 17, 17), "");
}

TEST(ScreenReading, AFullScreenOfTextFitsWithThePhrase) {
    Screen before, now;
    for (int row = 1; row <= kRows; ++row) {
        before.Put(1, row, std::string(kColumns, 'a'));
        now.Put(1, row, std::string(kColumns, static_cast<char>('b' + row)));
    }
    Spoken spoken;
    ReadChange(before.cells, 1, 1, now.cells, 1, 1, spoken);
    EXPECT_EQ(spoken.length, kCells + kRows - 1 + 1 + kColumns);
}

}  // namespace
}  // namespace console::web
