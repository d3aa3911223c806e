// The top of the viewer: its main routine, the main menu's set-up and the opening of the entry
// the reader picks.
#pragma once

#include "viewer/viewer_state.h"

namespace viewer {

void SetMainMenu(MenuState& state);
void OpenEntry(MenuState& state);
// The viewer's main routine; the program ends from inside the main menu's key handler.
[[noreturn]] void RunViewer();

}  // namespace viewer
