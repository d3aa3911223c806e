// The viewer's program-wide state, in one place: the records every menu shares (MenuState,
// ItemLabels), the main menu's remembered entry, the key byte of the open entry, and the article
// the pager shows. All of it lives for the whole run; nothing is allocated.
#pragma once

#include <cstdint>

#include "viewer/article_table.h"
#include "viewer/item_labels.h"

namespace viewer {

struct MenuState {
    int16_t currentRow;  // screen row of the highlighted item
    int16_t firstRow;    // screen row of the first item of every column
    int16_t lastRow;     // index of the last item (index = row + columnOffset)
    int16_t column;      // screen column where the highlighted label starts
    int16_t highlightColor, highlightBackground;
    int16_t normalColor, normalBackground;
    int16_t columnOffset;  // index offset of the highlighted column: 0, 24, 48, ...
    int16_t firstColumn;
    int16_t lastColumnOffset, lastColumnColumn;
    int16_t previousRow, previousOffset, previousColumn;  // the place before the latest move
    // The last key code a menu loop read (the scan code for an extended key). The main menu's
    // exit test and the section menus' loops must see the same byte, so it lives here.
    uint8_t menuKey;
};

// Every menu of the viewer: the highlight in light blue on black, the label left in white.
constexpr int16_t kHighlightColor = 9;
constexpr int16_t kNormalColor = 15;
constexpr int16_t kMenuBackground = 0;

// The one MenuState record: the main routine passes it by reference to every menu routine.
extern MenuState SharedMenuState;
extern ItemLabelTable ItemLabels;

// The main-menu row the highlight is put on whenever the main menu is set up; only OpenEntry
// changes it.
extern int16_t MainSelection;
// The key code read inside one call of OpenEntry: its pages read into it, and so does the pager
// of a section menu opened from it.
extern uint8_t PageKey;

// The article being read, in 80-character lines; ViewBuffer[p - 1] is position p.
extern uint8_t ViewBuffer[kViewBufferSize];
extern int16_t ViewLength;       // a whole number of lines, at least 15
extern int16_t PageOffset;       // article characters above the first line shown
extern ArticleKind ContentKind;  // the section started last

}  // namespace viewer
