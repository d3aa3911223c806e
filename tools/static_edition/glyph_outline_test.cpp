// The web font's outlines: traced around exactly the VGA's dots (every glyph filled back by the
// nonzero rule gives its dots again), clockwise outside and anticlockwise round holes, and the
// ninth column only where the VGA repeats the eighth.
#include "tools/static_edition/glyph_outline.h"

#include <gtest/gtest.h>

#include "content/vga_font.h"

namespace static_edition {
namespace {

// Twice the signed area; negative for a contour that runs clockwise with y up.
long long TwiceArea(const Contour& contour) {
    long long sum = 0;
    for (size_t i = 0; i < contour.size(); ++i) {
        const Point& a = contour[i];
        const Point& b = contour[(i + 1) % contour.size()];
        sum += static_cast<long long>(a.x) * b.y - static_cast<long long>(b.x) * a.y;
    }
    return sum;
}

// The nonzero winding number of the contours around a point.
int Winding(const std::vector<Contour>& contours, double x, double y) {
    int winding = 0;
    for (const Contour& contour : contours) {
        for (size_t i = 0; i < contour.size(); ++i) {
            const Point& a = contour[i];
            const Point& b = contour[(i + 1) % contour.size()];
            if (a.x != b.x || (a.y <= y) == (b.y <= y)) continue;  // vertical edges cross a ray
            if (a.x > x) winding += b.y > a.y ? 1 : -1;
        }
    }
    return winding;
}

// Which dots the contours fill, read at every dot's centre.
GlyphDots Fill(const std::vector<Contour>& contours) {
    GlyphDots dots{};
    for (int row = 0; row < kGlyphHeight; ++row) {
        for (int x = 0; x < kGlyphWidth; ++x) {
            const double cx = (x + 0.5) * kUnitsPerDot;
            const double cy = (kRowsAboveBaseline - row - 0.5) * kUnitsPerDot;
            if (Winding(contours, cx, cy) != 0) dots[row] |= 1 << (kGlyphWidth - 1 - x);
        }
    }
    return dots;
}

TEST(GlyphOutline, OneDotIsOneClockwiseSquare) {
    GlyphDots dots{};
    dots[0] = 1 << 8;  // the top-left dot
    const std::vector<Contour> contours = TraceDots(dots);
    ASSERT_EQ(contours.size(), 1u);
    ASSERT_EQ(contours[0].size(), 4u);
    EXPECT_LT(TwiceArea(contours[0]), 0);
    EXPECT_EQ(TwiceArea(contours[0]), -2LL * kUnitsPerDot * kUnitsPerDot);
    for (const Point& p : contours[0]) {
        EXPECT_TRUE(p.x == 0 || p.x == kUnitsPerDot);
        EXPECT_TRUE(p.y == kRowsAboveBaseline * kUnitsPerDot ||
                    p.y == (kRowsAboveBaseline - 1) * kUnitsPerDot);
    }
}

TEST(GlyphOutline, ARingHasAnOutsideAndAHoleTurningTheOtherWay) {
    GlyphDots dots{};
    dots[4] = 0b111000000;
    dots[5] = 0b101000000;
    dots[6] = 0b111000000;
    const std::vector<Contour> contours = TraceDots(dots);
    ASSERT_EQ(contours.size(), 2u);
    EXPECT_EQ(contours[0].size(), 4u);  // straight runs make no points
    EXPECT_EQ(contours[1].size(), 4u);
    EXPECT_LT(TwiceArea(contours[0]) * TwiceArea(contours[1]), 0);
    EXPECT_EQ(Fill(contours), dots);
}

TEST(GlyphOutline, DotsTouchingOnlyAtACornerStayTheirOwn) {
    GlyphDots dots{};
    dots[0] = 0b100000000;
    dots[1] = 0b010000000;
    EXPECT_EQ(Fill(TraceDots(dots)), dots);
}

struct NinthCase {
    uint8_t code;
    bool repeats;
};

class NinthColumn : public testing::TestWithParam<NinthCase> {};

TEST_P(NinthColumn, RepeatsTheEighthOnlyForLineDrawing) {
    uint8_t rows[kGlyphHeight] = {};
    for (uint8_t& row : rows)
        row = 0xFF;
    const GlyphDots dots = NineDotGlyph(rows, GetParam().code);
    EXPECT_EQ(dots[0], GetParam().repeats ? 0x1FF : 0x1FE);
}

INSTANTIATE_TEST_SUITE_P(Codes, NinthColumn,
                         testing::Values(NinthCase{0xC4, true}, NinthCase{0xC0, true},
                                         NinthCase{0xDF, true}, NinthCase{0xDB, true},
                                         NinthCase{0xBF, false}, NinthCase{0xE0, false},
                                         NinthCase{0xB3, false}, NinthCase{'A', false}));

TEST(GlyphOutline, EveryVgaGlyphFillsBackToItsOwnDots) {
    for (int code = 0; code < 256; ++code) {
        const GlyphDots dots = NineDotGlyph(content::kVgaFont[code], static_cast<uint8_t>(code));
        EXPECT_EQ(Fill(TraceDots(dots)), dots) << "code " << code;
    }
}

TEST(GlyphOutline, TheOutlineFileHasEveryGlyphOnceUnderItsCodePoint) {
    const std::string text = FontOutlines(content::kVgaFont);
    EXPECT_TRUE(text.starts_with("units-per-em 2048 ascent 1536 descent 512 advance 1152\n"));
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    EXPECT_EQ(lines, 1u + 254u);                          // 00h and FFh are the space's blank
    EXPECT_NE(text.find("\n263A "), std::string::npos);   // 01h, the smiling face
    EXPECT_NE(text.find("\n2500 "), std::string::npos);   // C4h, the line
    EXPECT_NE(text.find("\n0020\n"), std::string::npos);  // a blank has no contour
}

}  // namespace
}  // namespace static_edition
