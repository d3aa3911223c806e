// The article pager: 15 lines of the article in ViewBuffer over its frame picture, scrolled a
// line or ten lines at a time, with a one-cell marker showing how far down the page stands.
#pragma once

#include <cstdint>

#include "viewer/viewer_state.h"

namespace viewer {

// The opening section menu's current entry.
int16_t EntryNumber(const MenuState& state);

// Window row (0-15) of the scroll marker for a page starting offset characters into an article
// of viewLength characters. Row 0 draws on the window's first row, as row 1 does.
int MarkerRow(int offset, int viewLength);

// Runs until Esc; returns with the whole screen as the window and the last page shown.
void RunPager(const MenuState& state);
void PaintPagerBackground(const MenuState& state);

}  // namespace viewer
