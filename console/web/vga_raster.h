// The screen as a VGA drew it in 80x25 colour text: cells of 9x16 pixels in the sixteen palette
// colours, the glyphs from the VGA's 8x16 font, into an RGBA picture of 720x400.
#pragma once

#include <cstdint>

#include "console/screen_picture.h"

namespace console::web {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kRasterWidth = kColumns * kCellWidth;
constexpr int kRasterHeight = kRows * kCellHeight;
// The cursor as the BIOS sets it for 16-line characters: scan lines 13 and 14 of the cell.
constexpr int kCursorFirstLine = 13;
constexpr int kCursorLastLine = 14;

// Glyphs whose eighth dot column the VGA repeats into the ninth, so that lines join.
constexpr bool RepeatsEighthColumn(uint8_t character) {
    return character >= 0xC0 && character <= 0xDF;
}

struct ScreenRaster {
    uint8_t rgba[kRasterWidth * kRasterHeight * 4];  // row by row, 4 bytes a pixel
    uint8_t drawnCells[kScreenBytes];                // what rgba shows
    bool drawnOnce;
};

// Redraws the cells that differ from what the raster shows; the rows touched, 1-based, or
// {0, 0} when nothing changed. Blink (attribute bit 7) is not shown: the programs never set it.
struct ChangedRows {
    int first, last;
};
ChangedRows DrawChangedCells(ScreenRaster& raster, const uint8_t* displayMemory);

// The RGBA colour, as 4 bytes in memory order, of the cursor on the cell at (column, row): the
// cell's foreground; 0 for a place off the screen.
uint32_t CursorColour(const uint8_t* displayMemory, int column, int row);

}  // namespace console::web
