// The Game Reviews and News/Releases menus: one entry per article, Up and Down through the
// engine's moves, Enter opens the article in the pager, Esc goes back to the main menu.
#pragma once

#include "viewer/viewer_state.h"

namespace viewer {

// Both return once menuKey is 27 and leave it so. They reuse the column fields that the main
// menu's RunMenu left in state.
void RunReviewsMenu(MenuState& state);
void RunNewsMenu(MenuState& state);

// Copy the highlighted entry's article into ViewBuffer and run the pager on it.
void OpenReviewArticle(MenuState& state);
void OpenNewsArticle(MenuState& state);

}  // namespace viewer
