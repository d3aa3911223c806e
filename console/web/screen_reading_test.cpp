/*
 * Checks the words chosen for a screen reader by building frames in memory and comparing the exact
 * text that comes back. The first group of tests gives the code cells and a cursor alone, so a
 * scroll, a typed letter or a moved highlight has to be worked out from the difference between two
 * frames. The later group adds the place and the edit a program reports, which then decide the
 * wording, while the cells supply the rows that the place names. Frames go in as a pair, the
 * earlier one first, and a null earlier frame stands for the start.
 */
#include "console/web/screen_reading.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace console::web {
namespace {

// Both bytes lie in the 0xB0 to 0xDF range of IsPictureCharacter, so either one ends a phrase and
// reads as a gap.
constexpr uint8_t kBox = 0xB3;    // │
constexpr uint8_t kBlock = 0xDB;  // █

// A frame as the reading code expects it: two bytes a cell, the character at the even offset and
// its colour after it. Every cell starts as a blank in 0x07, so two new screens are equal byte for
// byte and a test differs just where it writes.
struct Screen {
    uint8_t cells[kScreenBytes];
    Screen() {
        for (int cell = 0; cell < kCells; ++cell) {
            cells[cell * 2] = ' ';
            cells[cell * 2 + 1] = 0x07;
        }
    }
    // Columns and rows count from 1, and the text must fit in its row. Empty text writes nothing,
    // and returning the screen lets calls be chained.
    Screen& Put(int column, int row, const std::string& text, uint8_t attribute = 0x07) {
        for (size_t i = 0; i < text.size(); ++i) {
            cells[CellIndex(column + static_cast<int>(i), row) * 2] = static_cast<uint8_t>(text[i]);
            cells[CellIndex(column + static_cast<int>(i), row) * 2 + 1] = attribute;
        }
        return *this;
    }
};

std::string Said(const Spoken& spoken) {
    // The length is passed because the spoken bytes carry no terminating zero.
    return std::string(reinterpret_cast<const char*>(spoken.text), spoken.length);
}

std::string Change(const Screen* before, int beforeColumn, int beforeRow, const Screen& now,
                   int column, int row) {
    // Left unset on purpose to start with: ReadChange sets the length to 0 before it appends.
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
        // The highlight changes the attribute and no character, so two of these menus differ in
        // colour bytes alone.
        screen.Put(7, 16 + i, labels[i], i == highlighted ? 0x09 : 0x0F);
    }
    return screen;
}

TEST(ScreenReading, AMenuMoveChangingColoursAloneSaysTheNewHighlight) {
    const Screen before = Menu(0), now = Menu(1);
    // No row's characters differ, so the cursor's move brings out the phrase. Column 17 is a blank
    // past the label, but the phrase runs from column 6, after the blocks, to the end of the row.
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
    // PhraseSpan checks the position before it reads a cell, so a column off the screen gives
    // empty text.
    ReadCursorPhrase(form.cells, 81, 4, offScreen);
    EXPECT_EQ(Said(offScreen), "");
}

TEST(ScreenReading, TypingSaysTheCharacterTypedOrErasedAlone) {
    Screen before;
    before.Put(2, 4, "Board's Name:").Put(18, 4, "Cinde", 0x0B);
    Screen now = before;
    now.Put(23, 4, "r", 0x0B);
    // Column 23 is the one cell that changed on the cursor's row, so "r" is said without the rest
    // of the field.
    EXPECT_EQ(Change(&before, 23, 4, now, 24, 4), "r");
    // The changed cell is blank now, so ReadTyped falls back to the earlier frame to name what
    // went.
    EXPECT_EQ(Change(&now, 24, 4, before, 23, 4), "r");  // Backspace
    Screen spaced = now;
    spaced.Put(24, 4, " ", 0x0B);
    // A space over a blank changes no character, so this does not count as typing; the cursor's
    // move from 24 to 25 has the whole phrase said instead.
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
        // Rows 10 to 12 get "1." to "3.". The box characters at columns 44 and 80 keep the list
        // apart from the text to its left.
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
        // The form is compared with itself, so nothing but the cursor's move from 1,1 causes
        // speech.
        EXPECT_EQ(Change(&form, 1, 1, form, c.column, c.row), c.said) << c.column << "," << c.row;
    }
}

TEST(ScreenReading, ColumnsOfNamesArePartedByCommasAndJustifiedTextIsNot) {
    Screen before, now;
    // The gaps are 4, 3 and 4 cells. The first two become commas; the third follows a full stop,
    // which already gives the pause. The gaps of 2 on the next row stay plain spaces.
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
    // "two", the blank and "four" each match a row of the earlier frame, which leaves "five". The
    // cursor's row is blank now and adds nothing.
    EXPECT_EQ(Change(&before, 4, 8, now, 4, 9), "five");
    Screen blankIn, blankBefore;
    const char* text[] = {"", "two", "three", "four", ""};
    for (int i = 0; i < 4; ++i) {
        blankBefore.Put(5, 8 + i, text[i]);
        blankIn.Put(5, 8 + i, text[i + 1]);
    }
    // Every changed row's text stood on the earlier screen, so ReadNewRows finds nothing new.
    // BroughtInRow then sees all four changed rows, 8 to 11, matching the row below them before,
    // takes it as a scroll up and picks row 11, which is blank.
    EXPECT_EQ(Change(&blankBefore, 1, 25, blankIn, 1, 25), "blank");
}

TEST(ScreenReading, AScrollSaysOnlyTheLinesItBringsIn) {
    Screen before, now;
    const char* lines[] = {"one", "two", "same", "same", "three"};
    for (int i = 0; i < 4; ++i) {
        before.Put(5, 8 + i, lines[i]);
        // Row 10 holds "same" in both frames and vouches for itself, so the "same" now on row 9
        // has to be matched by the old row 11.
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
    // The old "same" on row 8 is used up by the row that stayed, so the second one counts as new.
    EXPECT_EQ(Change(&before, 1, 25, now, 1, 25), "same");
}

TEST(ScreenReading, TheFirstFrameSaysEveryRowWithTextThenThePhrase) {
    const Screen menu = Menu(0);
    // Blank rows add no line breaks. The highlighted label comes twice, once as a row and once as
    // the phrase at the cursor.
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
        // Each row gets a character of its own, from 'c' on row 1, and none is the old 'a', so no
        // row is passed over as already seen.
        now.Put(1, row, std::string(kColumns, static_cast<char>('b' + row)));
    }
    Spoken spoken;
    ReadChange(before.cells, 1, 1, now.cells, 1, 1, spoken);
    // All cells, a break between rows, one more break, and a phrase as wide as the row. That
    // leaves kColumns + 2 bytes of kSpokenMax unused.
    EXPECT_EQ(spoken.length, kCells + kRows - 1 + 1 + kColumns);
}

// The places a program reports, as the viewer and the form report them.
constexpr std::string_view kMainLabels[] = {" \xC4Introduction", " \xC4Game Reviews",
                                            " News/Releases",
                                            " \xC4\xC4"
                                            "Credits"};
constexpr std::string_view kNewsLabels[] = {"IBM & DR DOS v6.0", "Turbo C++ v3.0"};

// The number counts from 1, as it is spoken. Row 11 is the one row of the picture read out when
// this menu opens.
ReaderPlace MainMenu(int number) {
    return {PlaceKind::Menu,
            "Main menu",
            kMainLabels[number - 1],
            static_cast<int16_t>(number),
            4,
            kMainLabels,
            11,
            11,
            PlaceNote::None};
}
// Text rows 0 to 0 name no row, since ReadTextRows starts at 1 or above. The title matches the
// third main label once its leading space is trimmed, which is how ReadNewScreen knows the menu
// was opened from there.
ReaderPlace NewsMenu(int number) {
    return {PlaceKind::Menu,
            "News/Releases",
            kNewsLabels[number - 1],
            static_cast<int16_t>(number),
            2,
            kNewsLabels,
            0,
            0,
            PlaceNote::None};
}
// The number is the article line at the top of the view, and rows 8 to 10 are the window its lines
// scroll in.
ReaderPlace Article(int firstLine, PlaceNote note = PlaceNote::None) {
    return {PlaceKind::Article,
            "Turbo C++ v3.0",
            {},
            static_cast<int16_t>(firstLine),
            30,
            {},
            8,
            10,
            note};
}
ReaderPlace Question(int number, std::string_view label) {
    return {
        PlaceKind::Question, "Site application", label, static_cast<int16_t>(number), 23, {}, 2, 2,
        PlaceNote::None};
}

// The cursor stays at 1,1 in both frames, so differences in the result come from the places, the
// cells and the edit. Leaving out the edit means none was reported.
std::string Frame(const Screen* before, const Screen& now, const ReaderPlace* place,
                  const ReaderPlace* last, LineEditFacts edit = {}) {
    Spoken spoken;
    ReadFrame({before ? before->cells : nullptr, 1, 1, now.cells, 1, 1, place, last, edit}, spoken);
    return Said(spoken);
}

TEST(ReadFrame, AMenuOpenedSaysItsWordsNameAndEntriesInOrderAMoveItsPlace) {
    Screen title;
    // "the" on row 4 lies outside the menu's text row and must not be heard.
    title.Put(30, 11, "Issue #3 - 10/19/1991").Put(8, 4, "the");
    const ReaderPlace first = MainMenu(1), second = MainMenu(2), news = MainMenu(3);
    EXPECT_EQ(Frame(nullptr, title, &first, nullptr),
              "Issue #3 - 10/19/1991\nMain menu: Introduction, Game Reviews, News/Releases, "
              "Credits.\nIntroduction, 1 of 4");
    EXPECT_EQ(Frame(&title, title, &second, &first), "Main menu: Game Reviews, 2 of 4");
    // The same place twice stands for a key that moved nothing; the place is said again rather
    // than silence.
    EXPECT_EQ(Frame(&title, title, &second, &second), "Main menu: Game Reviews, 2 of 4");
    const Screen menu;
    const ReaderPlace turbo = NewsMenu(2), ibm = NewsMenu(1);
    EXPECT_EQ(Frame(&title, menu, &ibm, &news),
              "News/Releases: IBM & DR DOS v6.0, Turbo C++ v3.0.\nIBM & DR DOS v6.0, 1 of 2");
    EXPECT_EQ(Frame(&menu, menu, &turbo, &ibm), "News/Releases: Turbo C++ v3.0, 2 of 2");
    // Come back to from below, a menu says its place alone.
    const ReaderPlace article = Article(1);
    // The last place is an article, not a menu entry bearing this title, so the entries are not
    // listed again.
    EXPECT_EQ(Frame(&menu, menu, &turbo, &article), "News/Releases: Turbo C++ v3.0, 2 of 2");
    EXPECT_EQ(Frame(&menu, title, &news, &turbo), "Main menu: News/Releases, 3 of 4");
}

TEST(ReadFrame, AnArticleSaysItsTitleAndWordsThenItsMovesAndTheEndsItStandsAt) {
    Screen frame;
    // The empty text leaves row 8 blank, as the article's first line. The heading on row 1 and the
    // footer on row 24 are outside rows 8 to 10 and stay unsaid.
    frame.Put(2, 1, "The QAX Report").Put(5, 8, "").Put(5, 9, "first line").Put(60, 24, "footer");
    Screen scrolled;
    scrolled.Put(2, 1, "The QAX Report").Put(5, 8, "first line").Put(5, 9, "next line");
    scrolled.Put(60, 24, "footer");
    const ReaderPlace menu = NewsMenu(2), top = Article(1), down = Article(2);
    EXPECT_EQ(Frame(nullptr, frame, &top, &menu), "Turbo C++ v3.0\nfirst line");
    struct Case {
        const Screen &before, &now;
        // Held by value because some cases build their places in the table, and Frame takes their
        // addresses later, in the loop.
        ReaderPlace place, last;
        const char* said;
    } cases[] = {
        {frame, scrolled, down, top, "next line"},
        {scrolled, frame, top, down, "top of article"},
        {frame, frame, Article(1, PlaceNote::AtTop), top, "top of article"},
        {scrolled, scrolled, Article(2, PlaceNote::AtEnd), down, "end of article"},
        {frame, frame, top, top, "Turbo C++ v3.0: line 1 of 30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frame(&c.before, c.now, &c.place, &c.last), c.said) << c.said;
}

TEST(ReadFrame, AnAnswerSaysWhatEachEditDidAndNeverTheCharacterTyped) {
    Screen form;
    form.Put(2, 2, "QAX Circle Dist. Site App.").Put(2, 4, "Board's Name:");
    Screen typed = form;
    // These letters differ from the earlier frame, yet a reported edit is handled before any
    // comparison of cells, so "Ann" is not said.
    typed.Put(18, 4, "Ann");
    const ReaderPlace q1 = Question(1, "Board's Name:");
    EXPECT_EQ(Frame(nullptr, form, &q1, nullptr), "QAX Circle Dist. Site App.\nBoard's Name:");
    struct Case {
        LineEditFacts edit;
        const char* said;
    } cases[] = {
        {{true, LineEdit::Typed, 'n', 0}, ""},
        {{true, LineEdit::Erased, 'n', 1}, "n erased"},
        {{true, LineEdit::Erased, ' ', 1}, "space erased"},
        {{true, LineEdit::Erased, 'A', 3}, "3 characters erased"},
        {{true, LineEdit::Cleared, 0, 0}, "line erased"},
        {{true, LineEdit::Full, 'x', 0}, "full: 126 characters, the most an answer holds"},
        {{true, LineEdit::NothingToErase, 0, 0}, "nothing to erase"},
        {{true, LineEdit::Ignored, 0, 0}, "not a key of the form: type, Backspace, Esc or Enter"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frame(&form, typed, &q1, &q1, c.edit), c.said) << c.said;
}

TEST(ReadFrame, TheNextQuestionIsItsLabelWhateverTheScreenShows) {
    Screen covered;
    covered.Put(1, 8, "a long address that ran over the next label");
    const ReaderPlace address = Question(4, "Address:"), city = Question(5, "City, ST/Cntry:");
    // The frames are equal, so comparing them would give nothing. The number going from 4 to 5
    // under the same title makes the label come from the place itself.
    EXPECT_EQ(Frame(&covered, covered, &city, &address), "City, ST/Cntry:");
}

TEST(ReadPlace, SaysEachKindOfPlace) {
    struct Case {
        ReaderPlace place;
        const char* said;
    } cases[] = {
        {MainMenu(4), "Main menu: Credits, 4 of 4"},
        {{PlaceKind::Page, "Credits", {}, 0, 0, {}, 1, 25, PlaceNote::None},
         "Credits: Esc goes back"},
        {Article(11), "Turbo C++ v3.0: line 11 of 30"},
        {Question(5, "City, ST/Cntry:"), "Site application, question 5 of 23: City, ST/Cntry:"},
    };
    for (const Case& c : cases) {
        Spoken spoken;
        // ReadPlace takes no screen, so its words rest on the place alone, and it clears the
        // length before writing.
        ReadPlace(c.place, spoken);
        EXPECT_EQ(Said(spoken), c.said);
    }
}

}  // namespace
}  // namespace console::web
