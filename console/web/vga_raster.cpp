// Draws display memory into the 720x400 picture, cell by cell, only where a cell changed.
#include "console/web/vga_raster.h"

#include <cstring>

#include "console/model/colours.h"
#include "content/vga_font.h"

namespace console::web {
namespace {

// A pixel's four bytes as one word, in the byte order memory holds them: one store a pixel
// rather than four, which the first frame (every cell drawn, before the engine has optimised the
// module) feels most.
uint32_t PixelWord(Rgb colour) {
    const uint8_t bytes[4] = {colour.r, colour.g, colour.b, 0xFF};
    uint32_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

void PutPixel(uint8_t* pixel, uint32_t word) {
    std::memcpy(pixel, &word, sizeof word);
}

void DrawCell(ScreenRaster& raster, int cell, uint8_t character, uint8_t attribute) {
    const uint32_t foreground = PixelWord(kVgaPalette[AttributeForeground(attribute)]);
    const uint32_t background = PixelWord(kVgaPalette[AttributeBackground(attribute)]);
    const bool repeatsEighth = RepeatsEighthColumn(character);
    const int left = (cell % kColumns) * kCellWidth;
    const int top = (cell / kColumns) * kCellHeight;
    for (int line = 0; line < kCellHeight; ++line) {
        const uint8_t dots = content::kVgaFont[character][line];
        const bool ninthDot = repeatsEighth && (dots & 0x01) != 0;
        uint8_t* pixel = raster.rgba + ((top + line) * kRasterWidth + left) * 4;
        for (int dot = 0; dot < 8; ++dot, pixel += 4)
            PutPixel(pixel, (dots & (0x80 >> dot)) != 0 ? foreground : background);
        PutPixel(pixel, ninthDot ? foreground : background);
    }
}

}  // namespace

ChangedRows DrawChangedCells(ScreenRaster& raster, const uint8_t* displayMemory) {
    // Rows count from 1, so 0 means nothing was drawn. The span from first to last may include
    // unchanged rows.
    ChangedRows rows{0, 0};
    for (int cell = 0; cell < kCells; ++cell) {
        const uint8_t character = displayMemory[cell * 2];
        const uint8_t attribute = displayMemory[cell * 2 + 1];
        // Until the first draw drawnCells describes no picture, so every cell is drawn whatever it
        // holds.
        if (raster.drawnOnce && raster.drawnCells[cell * 2] == character &&
            raster.drawnCells[cell * 2 + 1] == attribute)
            continue;
        DrawCell(raster, cell, character, attribute);
        const int row = cell / kColumns + 1;
        if (rows.first == 0) rows.first = row;
        rows.last = row;
    }
    std::memcpy(raster.drawnCells, displayMemory, kScreenBytes);
    raster.drawnOnce = true;
    return rows;
}

// Off the screen the result is 0, fully transparent, which differs from opaque black (0xFF000000).
uint32_t CursorColour(const uint8_t* displayMemory, int column, int row) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return 0;
    const uint8_t attribute = displayMemory[CellIndex(column, row) * 2 + 1];
    const Rgb colour = kVgaPalette[AttributeForeground(attribute)];
    // Red is in the lowest byte, so on a little-endian machine the bytes lie in memory as in the
    // raster.
    return colour.r | (colour.g << 8) | (colour.b << 16) | (0xFFu << 24);
}

}  // namespace console::web
