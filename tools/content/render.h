// Renders through libansilove, the ANSI-art scene's renderer, with its IBM VGA 8x16 font, and
// reads its PNGs back into pixels. Built only where libansilove is installed; elsewhere every
// call fails with a message that names the package.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/colours.h"

namespace content_tool {

// A cell is 8 dots wide, or 9 as the VGA showed it: the line-drawing range C0h-DFh repeats its
// eighth column into the ninth, every other glyph leaves the ninth in its background.
constexpr bool IsCellWidth(int dots) {
    return dots == 8 || dots == 9;
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<console::Rgb> pixels;  // row by row
    console::Rgb At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Cells of character and attribute, 80 a row, as an ANSI editor's .bin holds them.
bool RenderBinPng(std::string_view bin, int dots, std::string& png, std::string& error);

// An ANSI-art file, 80 columns, as art viewers draw it.
bool RenderAnsiPng(std::string_view ans, int dots, std::string& png, std::string& error);

bool DecodePng(std::string_view png, Image& image, std::string& error);

// The 256 glyphs as libansilove draws them: a sheet of every code rendered and read back.
// glyphs[code][row], bit 7 the leftmost dot.
bool ReadVgaGlyphs(uint8_t (&glyphs)[256][16], std::string& error);

}  // namespace content_tool
