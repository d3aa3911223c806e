// The highlight menu engine: the four moves over a menu of one or more columns, the label
// lookup, and the main menu's loop with its key handler.
#pragma once

#include <string_view>

#include "viewer/viewer_state.h"

namespace viewer {

std::string_view CurrentLabel(const MenuState& state);

// Each move draws the label it lands on in the colours in force (the caller has set the
// highlight pair) and then rewrites the label it left in the normal pair.
void MoveUp(MenuState& state);
void MoveDown(MenuState& state);
void MoveRight(MenuState& state);
void MoveLeft(MenuState& state);

// RunMenu's set-up: the only place that computes firstColumn and the last column's fields.
void SetUpRunMenu(MenuState& state);
// One pass: the main menu picture, the highlighted label, one key.
void RunMenuPass(MenuState& state);
// The main menu's loop; returns once menuKey is 3, 13 or 27.
void RunMenu(MenuState& state);

}  // namespace viewer
