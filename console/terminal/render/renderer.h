// Turns display memory and the cursor into the bytes that bring the terminal from what it shows
// to what the program drew: only cells whose visible look changed, SGR only for what a glyph
// shows, block scrolls for moved rows, erases where the terminal fills with the background,
// short cursor moves, one frame (synchronized where the terminal holds frames). Pure: state in,
// bytes out, no allocation.
#pragma once

#include <cstdint>

#include "console/screen_picture.h"
#include "console/terminal/render/renderer_costs.h"
#include "console/terminal/terminal_capabilities.h"

namespace console::render {

// The worst frame: every cell with a move, both colours in 24-bit form and a DEC switch.
constexpr int kFrameMax = kCells * 64 + 1024;

struct Frame {
    char bytes[kFrameMax];
    int length;
};

// What the terminal shows besides its cells, as far as the frames so far tell: -1 where unknown.
struct TerminalState {
    int column, row;   // the cursor, 1-based
    int attribute;     // the SGR in force as a PC attribute, both halves known
    bool decGraphics;  // G0 is DEC special graphics (only ever inside a frame)
    // The scroll region (0-based rows): it stays set after a scroll, so the pager's next line
    // needs no new one.
    int regionTop0, regionBottom0;
    // DECLRMM: 0 reset, 1 set, -1 unknown. While it is set, the left and right margins (0-based
    // columns) bound the scroll, and CR, BS, CUF, CUB and a glyph at the right margin stop there.
    int marginMode;
    int marginLeft0, marginRight0;
    bool altSettingSaved;  // the terminal holds the user's Alt setting (XTSAVE)
    bool cursorHidden;     // the last frame left the cursor hidden (CursorUnseen)
};

struct Renderer {
    TerminalCapabilities capabilities;
    SearchCosts costs;  // from the capabilities
    TerminalState terminal;
    // What the terminal shows: each cell's glyph and the attribute in force when it was written,
    // which may differ from display memory in a half its glyph does not show; bit 7 set: an
    // erased cell, whose foreground the terminal chose.
    uint8_t shown[kScreenBytes];
    uint8_t glyphKey[256];            // bytes that draw the same glyph share a key
    uint8_t halves[256];              // which colours each glyph shows: 1 foreground, 2 background
    bool rowKnown[kRows];             // false: the row's cells on the terminal are unknown
    bool screenKnown;                 // false: clear and repaint everything
    int messageColumns, messageRows;  // the size the "needs 80x25" message shows; 0 when none
};

void StartRenderer(Renderer& renderer, const TerminalCapabilities& capabilities);
// After a resize or anything else that may have changed the screen behind our back.
void ForgetScreen(Renderer& renderer);
// The terminal told us more about itself: the next frame redraws every cell the new way (no
// clear, so the screen does not blink), unless nothing the renderer uses has changed.
void ChangeCapabilities(Renderer& renderer, const TerminalCapabilities& capabilities);

// Builds the frame for display memory cells and the cursor (1-based) on a terminal of
// columns x rows (0x0 counts as 80x25). An empty frame (length 0) means nothing to send.
void BuildFrame(Renderer& renderer, const uint8_t* cells, int cursorColumn, int cursorRow,
                int columns, int rows, bool beep, Frame& frame);

}  // namespace console::render
