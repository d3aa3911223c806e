// The top of the viewer: its main routine, the main menu's set-up and the opening of the entry
// the reader picks.
#pragma once

#include <cstdint>

#include "viewer/menu_state.h"

namespace viewer {

constexpr int16_t kIntroductionRow = 5;
constexpr int16_t kGameReviewsRow = 6;
constexpr int16_t kNewsRow = 7;
constexpr int16_t kCreditsRow = 8;

// The main-menu row the highlight is put on whenever the main menu is set up; only OpenEntry
// changes it.
extern int16_t MainSelection;
// The key code read inside one call of OpenEntry: its pages read into it, and so does the pager
// of a section menu opened from it.
extern uint8_t PageKey;

void SetMainMenu(MenuState& state);
void OpenEntry(MenuState& state);
// The viewer's main routine; the program ends from inside the main menu's key handler.
[[noreturn]] void RunViewer();

}  // namespace viewer
