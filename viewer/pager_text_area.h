// The pager's text area: where a page of an article stands on the screen and in which colours.
// The content tool includes this to check that every frame picture leaves the area blank.
#pragma once

#include <cstdint>

#include "console/screen_picture.h"

namespace viewer {

// A page is 15 whole 80-column lines on rows 8-22; the text is put there over all 80 columns.
constexpr int kPageLines = 15;
constexpr int kTextAreaFirstRow = 8;
constexpr int kTextAreaLastRow = kTextAreaFirstRow + kPageLines - 1;
constexpr int kPageCharacters = kPageLines * console::kColumns;
constexpr int kFirstTextCell = console::CellIndex(1, kTextAreaFirstRow);

// The window the page is cleared in (so its text shows in 17h) and the marker is drawn in;
// the three columns at each side keep the frame's colours.
constexpr int kTextWindowLeft = 4;
constexpr int kTextWindowRight = 77;

constexpr int kTextForeground = 7;  // light grey on blue
constexpr int kTextBackground = 1;
constexpr int kMarkerForeground = 4;   // red on the same blue
constexpr uint8_t kMarkerGlyph = 219;  // full block

static_assert(kTextAreaLastRow == 22 && kFirstTextCell == 560);

}  // namespace viewer
