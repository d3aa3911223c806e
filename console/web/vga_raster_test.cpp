// The VGA raster: glyph dots from the font, the ninth column's rule, the palette, and redraws
// only of the rows that changed.
#include "console/web/vga_raster.h"

#include <gtest/gtest.h>

#include <cstring>

#include "console/model/colours.h"
#include "content/vga_font.h"

namespace console::web {
namespace {

ScreenRaster raster;  // 1.2 MB: not on the stack

Rgb PixelAt(int x, int y) {
    const uint8_t* p = raster.rgba + (y * kRasterWidth + x) * 4;
    EXPECT_EQ(p[3], 0xFF);
    return Rgb{p[0], p[1], p[2]};
}

struct Screen {
    uint8_t cells[kScreenBytes];
    Screen() {
        for (int cell = 0; cell < kCells; ++cell) {
            cells[cell * 2] = ' ';
            cells[cell * 2 + 1] = 0x07;
        }
    }
    void Put(int column, int row, uint8_t character, uint8_t attribute) {
        cells[CellIndex(column, row) * 2] = character;
        cells[CellIndex(column, row) * 2 + 1] = attribute;
    }
};

// Every glyph, in yellow on blue at (3, 2): its eight columns from the font, and the ninth a
// copy of the eighth only for C0h-DFh.
TEST(VgaRaster, EveryGlyphWithItsNinthColumn) {
    for (int byte = 0; byte < 256; ++byte) {
        Screen screen;
        screen.Put(3, 2, static_cast<uint8_t>(byte), 0x1E);
        raster.drawnOnce = false;
        DrawChangedCells(raster, screen.cells);
        const Rgb yellow = kVgaPalette[14], blue = kVgaPalette[1];
        const bool repeats = byte >= 0xC0 && byte <= 0xDF;
        for (int line = 0; line < kCellHeight; ++line) {
            const uint8_t dots = content::kVgaFont[byte][line];
            for (int dot = 0; dot < 8; ++dot) {
                const bool on = (dots >> (7 - dot)) & 1;
                ASSERT_EQ(PixelAt(2 * 9 + dot, 16 + line), on ? yellow : blue)
                    << "glyph " << byte << " line " << line << " dot " << dot;
            }
            const bool ninth = repeats && (dots & 1);
            ASSERT_EQ(PixelAt(2 * 9 + 8, 16 + line), ninth ? yellow : blue)
                << "glyph " << byte << " line " << line << " ninth dot";
        }
    }
}

TEST(VgaRaster, SixteenForegroundsEightBackgroundsBlinkNotShown) {
    for (int attribute = 0; attribute < 256; ++attribute) {
        Screen screen;
        screen.Put(80, 25, 0xDB, static_cast<uint8_t>(attribute));  // full block: foreground
        screen.Put(79, 25, ' ', static_cast<uint8_t>(attribute));   // space: background
        raster.drawnOnce = false;
        DrawChangedCells(raster, screen.cells);
        ASSERT_EQ(PixelAt(79 * 9 + 4, 24 * 16 + 8), kVgaPalette[attribute & 0x0F]) << attribute;
        ASSERT_EQ(PixelAt(78 * 9 + 4, 24 * 16 + 8), kVgaPalette[(attribute >> 4) & 0x07])
            << attribute;
    }
}

TEST(VgaRaster, RedrawsOnlyTheRowsThatChanged) {
    Screen screen;
    raster.drawnOnce = false;
    ChangedRows rows = DrawChangedCells(raster, screen.cells);
    EXPECT_EQ(rows.first, 1);
    EXPECT_EQ(rows.last, 25);
    rows = DrawChangedCells(raster, screen.cells);
    EXPECT_EQ(rows.first, 0);
    screen.Put(40, 7, 'A', 0x07);
    screen.Put(1, 9, ' ', 0x17);
    rows = DrawChangedCells(raster, screen.cells);
    EXPECT_EQ(rows.first, 7);
    EXPECT_EQ(rows.last, 9);
    EXPECT_EQ(PixelAt(0, 8 * 16), kVgaPalette[1]);
}

TEST(VgaRaster, CursorTakesTheCellsForeground) {
    Screen screen;
    screen.Put(10, 5, 'x', 0x4E);
    EXPECT_EQ(CursorColour(screen.cells, 10, 5), 0xFF55FFFFu);  // yellow as R, G, B, A bytes
    EXPECT_EQ(CursorColour(screen.cells, 1, 1), 0xFFAAAAAAu);
    EXPECT_EQ(CursorColour(screen.cells, 81, 1), 0u);
    EXPECT_EQ(CursorColour(screen.cells, 1, 0), 0u);
}

}  // namespace
}  // namespace console::web
