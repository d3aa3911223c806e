// The highlight menu engine: the four moves over a menu of one or more columns, the label
// lookup, and the main menu's loop with its key handler.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/screen_picture.h"
#include "viewer/reader_places.h"
#include "viewer/viewer_state.h"

namespace viewer {

std::string_view CurrentLabel(const MenuState& state);

// Each move draws the label it lands on in the colours in force (the caller has set the
// highlight pair) and then rewrites the label it left in the normal pair.
void MoveUp(MenuState& state);
void MoveDown(MenuState& state);
void MoveRight(MenuState& state);
void MoveLeft(MenuState& state);

// A one-column menu as every menu of the viewer has it: labels stored into ItemLabels on
// consecutive rows from firstRow, the highlight on currentRow, labels from column 61, the
// highlight and normal colours.
void SetMenuValues(MenuState& state, std::span<const std::string_view> labels, int16_t firstRow,
                   int16_t currentRow);

// RunMenu's set-up: the only place that computes firstColumn and the last column's fields.
void SetUpRunMenu(MenuState& state);

struct MenuMove {
    uint8_t scanCode;
    void (*move)(MenuState&);
};

// What one menu does with a pass's key: the moves its extended keys run, and what Enter and Esc
// run (nullptr: nothing). Any other key only leads to the next pass's repaint.
struct MenuKeys {
    std::span<const MenuMove> moves;
    void (*onEnter)(MenuState&);
    void (*onEsc)(MenuState&);
};

// One pass of any menu: the whole picture, the highlighted label over it, the reader's place
// reported, one key into menuKey (an extended key's scan code in place of its 0) and what the
// menu does with it.
void RunMenuPass(MenuState& state, const console::ScreenPicture& picture, const MenuKeys& keys,
                 const MenuWords& words);
// The main menu's loop; returns once menuKey is 3, 13 or 27.
void RunMenu(MenuState& state);

}  // namespace viewer
