// The VGA's 8x16 glyphs as outlines of whole dots, for a web font that draws exactly the PC's
// dots: each glyph 9 dots wide as the VGA showed text (the line-drawing range carries its eighth
// column into the ninth, so lines join), traced into closed contours around the dots that are
// set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace static_edition {

constexpr int kGlyphWidth = 9;
constexpr int kGlyphHeight = 16;
// A dot is 128 units, so the 16 dot rows are one em of 2048 units.
constexpr int kUnitsPerDot = 128;
constexpr int kUnitsPerEm = kGlyphHeight * kUnitsPerDot;
// Rows 0-11 stand above the baseline, 12-15 below: the letters' feet rest on row 11.
constexpr int kRowsAboveBaseline = 12;

// Row by row, dot x (0 the leftmost) in bit 8 - x.
using GlyphDots = std::array<uint16_t, kGlyphHeight>;

// rows: the 8-dot glyph as content::kVgaFont holds it (bit 7 the leftmost dot).
GlyphDots NineDotGlyph(const uint8_t (&rows)[kGlyphHeight], uint8_t code);

struct Point {
    int x, y;  // font units, y up from the baseline
    friend bool operator==(Point, Point) = default;
};
using Contour = std::vector<Point>;

// Contours around the set dots: outer ones clockwise, holes anticlockwise (TrueType's rule), no
// point where a contour goes on straight.
std::vector<Contour> TraceDots(const GlyphDots& dots);

// Every CP437 glyph's outline under its Unicode code point, as make_font.py reads it: a header
// line of the metrics, then one line a glyph, "XXXX x,y x,y ... | x,y ...".
std::string FontOutlines(const uint8_t (&glyphs)[256][kGlyphHeight]);

}  // namespace static_edition
