// The article pager: 15 lines of the article in ViewBuffer over its frame picture, scrolled a
// line or ten lines at a time, with a one-cell marker showing how far down the page stands.
#pragma once

#include <cstdint>

#include "viewer/article_table.h"
#include "viewer/menu_state.h"

namespace viewer {

enum class ArticleKind : uint8_t { GameReview = 0, NewsArticle = 1 };

// The article being read, in 80-character lines; ViewBuffer[p - 1] is position p.
extern uint8_t ViewBuffer[kViewBufferSize];
extern int16_t ViewLength;       // a whole number of lines, at least 15
extern int16_t PageOffset;       // article characters above the first line shown
extern ArticleKind ContentKind;  // the section started last

// The opening section menu's current entry.
int16_t EntryNumber(const MenuState& state);

// Window row (0-15) of the scroll marker for a page starting offset characters into an article
// of viewLength characters. Row 0 draws on the window's first row, as row 1 does.
int MarkerRow(int offset, int viewLength);

// Runs until Esc; returns with the whole screen as the window and the last page shown.
void RunPager(const MenuState& state);
void PaintPagerBackground(const MenuState& state);
void PaintPage(int16_t offset);

}  // namespace viewer
