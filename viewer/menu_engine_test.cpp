// The highlight menu engine on menus of one to three columns: set-up, the four moves, what each
// move draws, and the keys that end a main-menu pass.
#include "viewer/menu_engine.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless/headless.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "viewer/main_menu.h"
#include "viewer/test_support.h"

namespace {

using namespace std::string_view_literals;
using console::headless::AttributeAt;
using console::headless::RowText;
using viewer::MenuState;

// lastRow is an index that runs on through the columns, so 30 means 24 rows and then 6 more;
// column is where the first column stands.
struct Menu {
    int firstRow, lastRow, column;
};

// The highlight is put in the first column; a case that starts further right sets the offset and
// column itself. The backgrounds stay 0, which makes the two attributes 0x09 and 0x0F.
MenuState MenuAt(Menu menu, int row) {
    MenuState state{};
    state.currentRow = static_cast<int16_t>(menu.firstRow);
    state.firstRow = static_cast<int16_t>(menu.firstRow);
    state.lastRow = static_cast<int16_t>(menu.lastRow);
    state.column = static_cast<int16_t>(menu.column);
    state.highlightColor = 9;
    state.normalColor = 15;
    viewer::SetUpRunMenu(state);
    state.currentRow = static_cast<int16_t>(row);
    return state;
}

// Labels short enough for columns 13 apart: "L<index>".
void StoreIndexLabels() {
    // The text names its own index, so a label fetched for the wrong place shows up as wrong text.
    for (int i = 1; i <= viewer::kItemLabelCount; ++i) {
        viewer::StoreLabel(i, "L" + std::to_string(i));
    }
}

struct SetUpCase {
    Menu menu;
    int lastColumnOffset, lastColumnColumn;
};

TEST(RunMenuSetUp, CountsColumnsFromLastRow) {
    // 23 is the last value with a single column and 24 the first with an empty second one. The
    // menu from 16 to 24 has only nine items but gets offset 24 all the same, because the set-up
    // looks at lastRow alone. 72 goes round three times: 1 + 3 * 13 = 40.
    const SetUpCase cases[] = {
        {{5, 8, 61}, 0, 61},  {{16, 24, 61}, 24, 74}, {{1, 23, 1}, 0, 1},
        {{1, 30, 1}, 24, 14}, {{1, 48, 1}, 48, 27},   {{1, 72, 1}, 72, 40},
    };
    for (const SetUpCase& c : cases) {
        MenuState state{};
        state.columnOffset = 24;  // left over from an earlier menu
        state.firstRow = static_cast<int16_t>(c.menu.firstRow);
        state.lastRow = static_cast<int16_t>(c.menu.lastRow);
        state.column = static_cast<int16_t>(c.menu.column);
        viewer::SetUpRunMenu(state);
        SCOPED_TRACE(c.menu.lastRow);
        EXPECT_EQ(state.firstColumn, c.menu.column);
        EXPECT_EQ(state.columnOffset, 0);
        EXPECT_EQ(state.lastColumnOffset, c.lastColumnOffset);
        EXPECT_EQ(state.lastColumnColumn, c.lastColumnColumn);
    }
}

enum class Move { Up, Down, Right, Left };

// row and offset together give the label index; the wanted column is a screen column, 14 for the
// second column of a menu that starts at 1.
struct MoveCase {
    const char* what;
    Menu menu;
    int row, offset;  // where the highlight starts; its column follows from the offset
    Move move;
    int wantRow, wantOffset, wantColumn;
};

void Apply(Move move, MenuState& state) {
    switch (move) {
        case Move::Up:
            viewer::MoveUp(state);
            break;
        case Move::Down:
            viewer::MoveDown(state);
            break;
        case Move::Right:
            viewer::MoveRight(state);
            break;
        case Move::Left:
            viewer::MoveLeft(state);
            break;
    }
}

constexpr Menu kMain{5, 8, 61};
// Ends exactly on row 24, so the set-up adds an empty column that the moves have to keep out of.
constexpr Menu kFullColumn{16, 24, 61};
constexpr Menu kTwoColumns{1, 30, 1};
// Two full columns and an empty third, at offset 48 and column 27.
constexpr Menu kThreeColumns{1, 48, 1};

// Up from index 1 of the three columns passes through both corrections in MoveUp: the wrap gives
// row 48 - 48 = 0 at offset 48, then the step out of the empty column gives row 24, offset 24 and
// column 27 - 13 = 14. The cases where a highlight stays put matter as much as the others, since
// there the clamps have to restore offset and column together.
const MoveCase kMoveCases[] = {
    {"main: up from the first wraps to the last", kMain, 5, 0, Move::Up, 8, 0, 61},
    {"main: down from the last wraps to the first", kMain, 8, 0, Move::Down, 5, 0, 61},
    {"main: down one", kMain, 6, 0, Move::Down, 7, 0, 61},
    {"main: up one", kMain, 7, 0, Move::Up, 6, 0, 61},
    {"main: right stays", kMain, 6, 0, Move::Right, 6, 0, 61},
    {"main: left stays", kMain, 6, 0, Move::Left, 6, 0, 61},
    {"full column: up from the first lands on row 24, not the empty column", kFullColumn, 16, 0,
     Move::Up, 24, 0, 61},
    {"full column: down from row 24 wraps", kFullColumn, 24, 0, Move::Down, 16, 0, 61},
    {"full column: right stays", kFullColumn, 20, 0, Move::Right, 20, 0, 61},
    {"two columns: down off the bottom goes to the next column", kTwoColumns, 24, 0, Move::Down, 1,
     24, 14},
    {"two columns: up from index 1 wraps to index 30", kTwoColumns, 1, 0, Move::Up, 6, 24, 14},
    {"two columns: up from the top of column 2 goes to row 24", kTwoColumns, 1, 24, Move::Up, 24, 0,
     1},
    {"two columns: down from index 30 wraps to index 1", kTwoColumns, 6, 24, Move::Down, 1, 0, 1},
    {"two columns: right on row 10 stays (index 34 is past 30)", kTwoColumns, 10, 0, Move::Right,
     10, 0, 1},
    {"two columns: right on row 3 goes to index 27", kTwoColumns, 3, 0, Move::Right, 3, 24, 14},
    {"two columns: right on the last column stays", kTwoColumns, 3, 24, Move::Right, 3, 24, 14},
    {"two columns: left goes back to column 1", kTwoColumns, 3, 24, Move::Left, 3, 0, 1},
    {"two columns: left on column 1 stays", kTwoColumns, 3, 0, Move::Left, 3, 0, 1},
    {"three columns: up from index 1 ends on index 48", kThreeColumns, 1, 0, Move::Up, 24, 24, 14},
    {"three columns: down from index 48 wraps to index 1", kThreeColumns, 24, 24, Move::Down, 1, 0,
     1},
    {"three columns: right from column 2 stays (the last column is empty)", kThreeColumns, 5, 24,
     Move::Right, 5, 24, 14},
    {"three columns: down from index 24 goes to index 25", kThreeColumns, 24, 0, Move::Down, 1, 24,
     14},
};

TEST(MenuMoves, LandOnTheRightItem) {
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.what);
        MenuState state = MenuAt(c.menu, c.row);
        state.columnOffset = static_cast<int16_t>(c.offset);
        // One column further for each 24 of offset, to match the place the engine itself would
        // have reached.
        state.column = static_cast<int16_t>(c.menu.column + 13 * (c.offset / 24));
        // A copy from before the move, to compare with the previous fields and with the fields a
        // move must leave alone.
        const MenuState before = state;
        console::headless::Reset();
        Apply(c.move, state);
        EXPECT_EQ(state.currentRow, c.wantRow);
        EXPECT_EQ(state.columnOffset, c.wantOffset);
        EXPECT_EQ(state.column, c.wantColumn);
        EXPECT_EQ(state.previousRow, before.currentRow);
        EXPECT_EQ(state.previousOffset, before.columnOffset);
        EXPECT_EQ(state.previousColumn, before.column);
        // The set-up's fields belong to RunMenu alone.
        EXPECT_EQ(state.firstColumn, before.firstColumn);
        EXPECT_EQ(state.lastColumnOffset, before.lastColumnOffset);
        EXPECT_EQ(state.lastColumnColumn, before.lastColumnColumn);
    }
}

// A move writes the new label in the colours in force, then the old one in the normal pair,
// with the cursor stepped back onto the old label's last character.
TEST(MenuMoves, DrawTheNewLabelThenTheOldOneInNormalColours) {
    for (const MoveCase& c : kMoveCases) {
        SCOPED_TRACE(c.what);
        console::headless::Reset();
        StoreIndexLabels();
        MenuState state = MenuAt(c.menu, c.row);
        state.columnOffset = static_cast<int16_t>(c.offset);
        state.column = static_cast<int16_t>(c.menu.column + 13 * (c.offset / 24));
        // A move relies on its caller for the highlight pair, so the test sets it here as
        // RunMenuPass does.
        console::SetForeground(state.highlightColor);
        console::SetBackground(state.highlightBackground);
        Apply(c.move, state);

        const std::string newLabel = "L" + std::to_string(c.wantRow + c.wantOffset);
        const std::string oldLabel = "L" + std::to_string(c.row + c.offset);
        const int oldColumn = c.menu.column + 13 * (c.offset / 24);
        // If the highlight did not move, the old label is written last over the same cells, so the
        // normal colour is what remains.
        const bool samePlace = c.wantRow == c.row && c.wantOffset == c.offset;
        EXPECT_EQ(RowText(c.wantRow, c.wantColumn, newLabel.size()), newLabel);
        EXPECT_EQ(AttributeAt(c.wantColumn, c.wantRow), samePlace ? 0x0F : 0x09);
        EXPECT_EQ(RowText(c.row, oldColumn, oldLabel.size()), oldLabel);
        EXPECT_EQ(AttributeAt(oldColumn, c.row), 0x0F);
        // The normal pair is still in force after the move, as the old label is the last thing
        // drawn.
        EXPECT_EQ(console::Console.currentAttribute, 0x0F);
        // One short of the place after the label, because of the backspace: L10 at column 1 leaves
        // the cursor on column 3.
        EXPECT_EQ(console::Console.cursorColumn, oldColumn + int(oldLabel.size()) - 1);
        EXPECT_EQ(console::Console.cursorRow, c.row);
    }
}

// The moves keep to items: walking a whole menu down (or up) visits every index once.
TEST(MenuMoves, WalkVisitsEveryItemOnce) {
    // The last menu starts on row 3 and reaches its third column with the single index 51, so both
    // the gaps at the column tops and a one-item column are walked.
    const Menu menus[] = {kMain, kFullColumn, kTwoColumns, kThreeColumns, {1, 72, 1}, {3, 51, 1}};
    for (const Menu& menu : menus) {
        for (Move move : {Move::Down, Move::Up}) {
            SCOPED_TRACE(menu.lastRow);
            console::headless::Reset();
            MenuState state = MenuAt(menu, menu.firstRow);
            // One place more than lastRow, because indices start at 1; a dot marks an index not
            // yet visited.
            std::string seen(menu.lastRow + 1, '.');
            int count = 0;
            // The walk starts on the index that also ends it, so the first step has to come before
            // the test. The limit of 400, far above the largest index of 72, stops a walk that
            // never comes back.
            do {
                const int index = state.currentRow + state.columnOffset;
                ASSERT_GE(index, 1);
                ASSERT_LE(index, menu.lastRow);
                ASSERT_GE(state.currentRow, menu.firstRow);
                ASSERT_LE(state.currentRow, 24);
                EXPECT_EQ(seen[index], '.') << "index " << index << " visited twice";
                seen[index] = 'x';
                ++count;
                Apply(move, state);
            } while (state.currentRow + state.columnOffset != menu.firstRow && count < 400);
            // Columns after the first start at firstRow as well, so their first rows are gaps.
            int items = 0;
            for (int i = 1; i <= menu.lastRow; ++i) {
                // (i - 1) % 24 + 1 is the screen row of index i. For the menu from 3 to 51,
                // indices 25, 26, 49 and 50 fall on rows 1 and 2 and do not count, which leaves 22
                // + 22 + 1 = 45 items.
                if ((i - 1) % 24 + 1 >= menu.firstRow) ++items;
            }
            EXPECT_EQ(count, items);
        }
    }
}

// The main menu's pass ends on 3, 13 (after the entry has closed) and 27, and on an extended
// key whose scan code is one of those; the other keys go on to the next pass.
TEST(RunMenuPass, EndsOnTheRightCodes) {
    struct Case {
        std::string_view keys;
        bool endsPass;
    };
    // None of these reaches OpenEntry or LeaveViewer, so the number of keys left depends only on
    // whether the loop ended.
    const Case cases[] = {
        {"\x03"sv, true}, {"\0\x03"sv, true}, {"\0\r"sv, true},  {"\0\x1b"sv, true},
        {"\0H"sv, false}, {"\0P"sv, false},   {"\0K"sv, false},  {"\0M"sv, false},
        {"a"sv, false},   {"\0G"sv, false},   {"\x1c"sv, false},
    };
    for (const Case& c : cases) {
        // Prints the zeros and control codes in a readable form, which the raw keys would not give
        // in a failure message.
        SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
        console::headless::Reset();
        static MenuState state;
        state = MenuState{};
        viewer::MainSelection = 5;
        viewer::SetMainMenu(state);
        // The pass's own key, then one more pass that ends on Ctrl-C if the first did not end.
        console::headless::FeedKeys(c.keys);
        console::headless::FeedKeys("\x03");
        // RunMenu returns here without ending the program itself, and the run still reports 0.
        const int code = console::headless::RunProgram([] { viewer::RunMenu(state); });
        EXPECT_EQ(code, 0);
        // The added Ctrl-C stays unread if the first key ended the loop, and is used up by the
        // second pass if not.
        EXPECT_EQ(console::headless::KeysLeft(), c.endsPass ? 1 : 0);
    }
}

TEST(RunMenuPass, PaintsThePictureAndTheHighlight) {
    console::headless::Reset();
    static MenuState state;
    state = MenuState{};
    // SetMainMenu takes the highlighted row from here, so 7 shows that the first pass does not
    // simply start at the top.
    viewer::MainSelection = 7;
    viewer::SetMainMenu(state);
    console::headless::FeedKeys("\x03");
    ASSERT_EQ(console::headless::RunProgram([] { viewer::RunMenu(state); }), 0);
    viewer_test::ExpectMenuScreen(content::MainMenuPicture, 61, 7, content::kMainMenuLabels[2]);
    // No move has run, so there is no backspace: the cursor stands just after the label, whose 14
    // characters start at column 61.
    EXPECT_EQ(console::Console.cursorColumn, 75);
    EXPECT_EQ(console::Console.cursorRow, 7);
}

}  // namespace
