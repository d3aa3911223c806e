// The highlight menu engine. The moves keep to items only, even when a LastRow of 24, 48, ...
// leaves the last column empty.
#include "viewer/menu_engine.h"

#include <iterator>

#include "console/console.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "viewer/keys.h"
#include "viewer/main_menu.h"

namespace viewer {

namespace {

// Columns hold at most this many rows and stand this far apart on the screen.
constexpr int kColumnRows = 24;
constexpr int kColumnSpacing = 13;

// Each move calls this before it changes a field, since RedrawPrevious later finds the label that
// was left through these copies.
void KeepPrevious(MenuState& state) {
    state.previousRow = state.currentRow;
    state.previousOffset = state.columnOffset;
    state.previousColumn = state.column;
}

// CurrentLabel and the cursor work from the current fields, so the previous position is swapped in
// for the drawing and the new one put back after it. The normal colours stay in force afterwards.
void RedrawPrevious(MenuState& state) {
    console::SetForeground(state.normalColor);
    console::SetBackground(state.normalBackground);
    const int16_t keptRow = state.currentRow;
    const int16_t keptOffset = state.columnOffset;
    const int16_t keptColumn = state.column;
    state.currentRow = state.previousRow;
    state.columnOffset = state.previousOffset;
    state.column = state.previousColumn;
    console::MoveCursor(state.column, state.currentRow);
    console::WriteText(CurrentLabel(state));
    console::WriteText('\b');
    state.currentRow = keptRow;
    state.columnOffset = keptOffset;
    state.column = keptColumn;
}

// The new label must come first, while the highlight colours are still set; RedrawPrevious changes
// them. When a move ends where it began, the same label is written twice and stands in the normal
// colours until the next pass paints it again.
void DrawMove(MenuState& state) {
    console::MoveCursor(state.column, state.currentRow);
    console::WriteText(CurrentLabel(state));
    RedrawPrevious(state);
}

constexpr MenuMove kMainMenuMoves[] = {
    {kScanUp, MoveUp},
    {kScanDown, MoveDown},
    {kScanRight, MoveRight},
    {kScanLeft, MoveLeft},
};

void LeaveViewer(MenuState&) {
    console::MoveCursor(1, console::kRows);
    console::NoteLeftByEsc();
    console::EndProgram(0);
}

constexpr MenuKeys kMainMenuKeys = {kMainMenuMoves, OpenEntry, LeaveViewer};

constexpr MenuWords kMainMenuWords = {kMainMenuTitle, content::kMainMenuLabels, kMainMenuTextRow,
                                      kMainMenuTextRow};

// The highlighted entry by its place in the menu's own order, whichever column it stands in.
void ReportMenuPlace(const MenuState& state, const MenuWords& words) {
    // With firstRow 10, the highlight on row 12 of the first column has index 2 and is reported as
    // place 3.
    const int index = state.currentRow + state.columnOffset - state.firstRow;
    const int count = state.lastRow - state.firstRow + 1;
    if (index < 0 || index >= count || index >= std::ssize(words.labels)) return;
    console::ReportPlace({console::PlaceKind::Menu, words.title, words.labels[index],
                          static_cast<int16_t>(index + 1), static_cast<int16_t>(count),
                          words.labels, words.firstTextRow, words.lastTextRow,
                          console::PlaceNote::None});
}

constexpr bool EndsPass(uint8_t key) {
    return key == kCtrlC || key == kEnter || key == kEsc;
}

}  // namespace

// Labels are numbered by screen row, with 24 added for each column to the left: row 3 of the
// second column is entry 27.
std::string_view CurrentLabel(const MenuState& state) {
    return LabelAt(state.currentRow + state.columnOffset);
}

void MoveUp(MenuState& state) {
    KeepPrevious(state);
    state.currentRow -= 1;
    // Up from the first item goes to the last one. With firstRow 1 and lastRow 30 that is row 6 at
    // offset 24. With lastRow 24 it is row 0 of the empty second column, which the next test turns
    // into row 24 of the first.
    if (state.currentRow < state.firstRow && state.columnOffset == 0) {
        state.currentRow = state.lastRow - state.lastColumnOffset;
        state.columnOffset = state.lastColumnOffset;
        state.column = state.lastColumnColumn;
    }
    // Above the top of a later column, which may be the empty one after a full column.
    if (state.currentRow < state.firstRow && state.columnOffset > kColumnRows - 1) {
        state.currentRow = kColumnRows;
        state.columnOffset -= kColumnRows;
        state.column -= kColumnSpacing;
    }
    DrawMove(state);
}

void MoveDown(MenuState& state) {
    KeepPrevious(state);
    state.currentRow += 1;
    // The end of the menu is tested before the end of the column. With lastRow 24, a step down
    // from row 24 therefore goes back to the first item and never into the empty column; with
    // lastRow 30 it passes this test and the next one starts the second column.
    if (state.currentRow + state.columnOffset > state.lastRow) {
        state.currentRow = state.firstRow;
        state.columnOffset = 0;
        state.column = state.firstColumn;
    }
    if (state.currentRow > kColumnRows && state.columnOffset < state.lastColumnOffset) {
        state.currentRow = state.firstRow;
        state.columnOffset += kColumnRows;
        state.column += kColumnSpacing;
    }
    DrawMove(state);
}

void MoveRight(MenuState& state) {
    KeepPrevious(state);
    state.columnOffset += kColumnRows;
    state.column += kColumnSpacing;
    // Right does not wrap: in the last column both fields are held at their limits. With lastRow
    // 30, row 3 moves to entry 27, but row 10 would be entry 34 and is taken back by the test
    // below.
    if (state.columnOffset > state.lastColumnOffset) state.columnOffset = state.lastColumnOffset;
    if (state.column > state.lastColumnColumn) state.column = state.lastColumnColumn;
    // No item on this row in the new column: stay in the one before.
    if (state.currentRow + state.columnOffset > state.lastRow) {
        state.columnOffset -= kColumnRows;
        state.column -= kColumnSpacing;
    }
    DrawMove(state);
}

void MoveLeft(MenuState& state) {
    KeepPrevious(state);
    state.columnOffset -= kColumnRows;
    state.column -= kColumnSpacing;
    // Left stops at the first column. It needs no test for a missing item, because a column with
    // another to its right is filled down to row 24.
    if (state.columnOffset < 0) state.columnOffset = 0;
    if (state.column < state.firstColumn) state.column = state.firstColumn;
    DrawMove(state);
}

// Leaves columnOffset, firstColumn and the last column's fields alone, so SetUpRunMenu has to
// follow before a move is made. The label table is shared: a menu stored on the same rows replaces
// these labels.
void SetMenuValues(MenuState& state, std::span<const std::string_view> labels, int16_t firstRow,
                   int16_t currentRow) {
    const int count = static_cast<int>(labels.size());
    for (int k = 0; k < count; ++k)
        StoreLabel(firstRow + k, labels[k]);
    state.currentRow = currentRow;
    state.firstRow = firstRow;
    state.lastRow = static_cast<int16_t>(firstRow + count - 1);
    state.column = content::kMenuLabelColumn;
    state.highlightColor = kHighlightColor;
    state.highlightBackground = kMenuBackground;
    state.normalColor = kNormalColor;
    state.normalBackground = kMenuBackground;
}

// Call it once before the passes, while column still holds the first column's place. After a move
// into another column it would take that one for the first.
void SetUpRunMenu(MenuState& state) {
    state.firstColumn = state.column;
    state.lastColumnOffset = 0;
    state.lastColumnColumn = state.column;
    state.columnOffset = 0;
    // Counts down from lastRow, not from the number of items, because entries are numbered by row.
    // A lastRow of 30 gives one more column, at offset 24 and 13 columns to the right.
    for (int count = state.lastRow; count >= kColumnRows; count -= kColumnRows) {
        state.lastColumnOffset += kColumnRows;
        state.lastColumnColumn += kColumnSpacing;
    }
}

void RunMenuPass(MenuState& state, const console::ScreenPicture& picture, const MenuKeys& keys,
                 const MenuWords& words) {
    console::ShowPicture(picture);
    // The picture has just covered the old labels, so the highlighted one is written over it.
    // These colours must still be set when the key is handled, as the moves draw their new label
    // in them.
    console::SetForeground(state.highlightColor);
    console::SetBackground(state.highlightBackground);
    console::MoveCursor(state.column, state.currentRow);
    console::WriteText(CurrentLabel(state));
    ReportMenuPlace(state, words);
    state.menuKey = console::ReadKeyByte();
    if (state.menuKey == kExtendedKey) {
        // The scan code replaces the key, so 0,3 / 0,13 / 0,27 end a loop like 3, 13, 27.
        state.menuKey = console::ReadKeyByte();
        // Only the moves are tried here: 0 followed by 13 ends RunMenu's loop without running
        // onEnter.
        for (const MenuMove& entry : keys.moves) {
            if (entry.scanCode == state.menuKey) entry.move(state);
        }
    } else if (state.menuKey == kEnter && keys.onEnter) {
        keys.onEnter(state);
    } else if (state.menuKey == kEsc && keys.onEsc) {
        keys.onEsc(state);
    }
}

// Ctrl-C ends the loop with no handler run. RunViewer then sets the main menu's values again and
// calls back in, with the highlight on the entry last opened.
void RunMenu(MenuState& state) {
    SetUpRunMenu(state);
    do {
        RunMenuPass(state, content::MainMenuPicture, kMainMenuKeys, kMainMenuWords);
    } while (!EndsPass(state.menuKey));
}

}  // namespace viewer
