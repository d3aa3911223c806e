// Turns display memory and the cursor into the bytes that bring the terminal from what it shows
// to what the program drew: only changed cells, SGR only on a change, block scrolls for moved
// rows, one synchronized frame. Pure: state in, bytes out, no allocation.
#pragma once

#include <cstdint>

#include "console/screen_picture.h"

namespace console {

enum class ColourMode : uint8_t { kSixteen, kIndexed256, kTrueColour };

// From TERM and COLORTERM (either may be null).
ColourMode ColourModeFor(const char* term, const char* colorTerm);

// The worst frame: every cell with a move, both colours in 24-bit form and a DEC switch.
constexpr int kFrameMax = kCells * 64 + 1024;

struct Frame {
    char bytes[kFrameMax];
    int length;
};

struct Renderer {
    ColourMode colours;
    bool utf8;                        // else DEC line graphics and ASCII look-alikes
    uint8_t shown[kScreenBytes];      // what the terminal shows, as display memory
    bool rowKnown[kRows];             // false: the row's cells on the terminal are unknown
    bool screenKnown;                 // false: clear and repaint everything
    int shownColumn, shownRow;        // where the last frame left the cursor
    int shownAttribute;               // the terminal's SGR as a PC attribute; -1 unknown
    int messageColumns, messageRows;  // the size the "needs 80x25" message shows; 0 when none
};

void StartRenderer(Renderer& renderer, ColourMode colours, bool utf8);
// After a resize or anything else that may have changed the screen behind our back.
void ForgetScreen(Renderer& renderer);

// Builds the frame for display memory cells and the cursor (1-based) on a terminal of
// columns x rows (0x0 counts as 80x25). An empty frame (length 0) means nothing to send.
void BuildFrame(Renderer& renderer, const uint8_t* cells, int cursorColumn, int cursorRow,
                int columns, int rows, bool beep, Frame& frame);

}  // namespace console
