// Screen checks shared by the viewer's in-process tests: whole-screen comparisons against the
// issue's pictures, with the cells the viewer writes over them given explicitly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/console.h"
#include "console/headless/headless.h"
#include "content/article_store.h"
#include "viewer/pager_text_area.h"

namespace viewer_test {

using console::kColumns;
using console::kRows;
using viewer::kTextAreaFirstRow;
using viewer::kTextAreaLastRow;
using viewer::kTextWindowLeft;
using viewer::kTextWindowRight;

constexpr uint8_t kHighlightAttribute = 0x09;  // light blue on black
// Written out rather than taken from the pager's colours, so a wrong colour there shows here.
constexpr uint8_t kTextAttribute = 0x17;    // light grey on blue
constexpr uint8_t kMarkerAttribute = 0x14;  // red on blue
constexpr uint8_t kMarkerGlyph = 0xDB;

inline uint8_t PictureChar(const console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2];
}
inline uint8_t PictureAttribute(const console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2 + 1];
}

// A cell the test does not look at: the "^C" a break writes at the cursor.
struct SkippedCells {
    int row = 0, firstColumn = 0, lastColumn = -1;
    bool Has(int column, int r) const {
        return r == row && column >= firstColumn && column <= lastColumn;
    }
};

inline uint8_t& CellChar(console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2];
}
inline uint8_t& CellAttribute(console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2 + 1];
}

// The screen is want, cell for cell, but for the skipped cells; the first five differences
// are told, then how many there were.
inline void ExpectScreen(const console::ScreenPicture& want, SkippedCells skipped,
                         const std::string& what) {
    using console::headless::AttributeAt;
    using console::headless::CharAt;
    int mismatches = 0;
    for (int r = 1; r <= kRows; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            if (skipped.Has(c, r)) continue;
            const uint8_t wantChar = PictureChar(want, c, r);
            const uint8_t wantAttribute = PictureAttribute(want, c, r);
            if (CharAt(c, r) != wantChar || AttributeAt(c, r) != wantAttribute) {
                if (++mismatches <= 5) {
                    ADD_FAILURE() << "cell (" << c << "," << r << "): char " << int(CharAt(c, r))
                                  << " attr " << int(AttributeAt(c, r)) << ", want char "
                                  << int(wantChar) << " attr " << int(wantAttribute);
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << what;
}

// The screen is the picture, except the label highlighted at (column, row) in 9 on 0.
inline void ExpectMenuScreen(const console::ScreenPicture& picture, int column, int row,
                             std::string_view label, SkippedCells skipped = {}) {
    console::ScreenPicture want = picture;
    for (int k = 0; k < static_cast<int>(label.size()) && column + k <= kColumns; ++k) {
        CellChar(want, column + k, row) = static_cast<uint8_t>(label[k]);
        CellAttribute(want, column + k, row) = kHighlightAttribute;
    }
    ExpectScreen(
        want, skipped,
        "highlight expected at (" + std::to_string(column) + "," + std::to_string(row) + ")");
}

// The pager's screen: the frame outside the text area (rows 8-22); inside it the 15 lines from
// text (an article of 80-character lines) starting at offset, in 17h within the window (columns
// 4-77) and in the frame's colours at the margins; the marker on window row markerRow (0 draws
// on row 1).
inline void ExpectPagerScreen(const console::ScreenPicture& frame, const uint8_t* text, int offset,
                              int markerRow, SkippedCells skipped = {}) {
    console::ScreenPicture want = frame;
    for (int r = kTextAreaFirstRow; r <= kTextAreaLastRow; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            CellChar(want, c, r) = text[offset + console::CellIndex(c, r - kTextAreaFirstRow + 1)];
            if (c >= kTextWindowLeft && c <= kTextWindowRight) {
                CellAttribute(want, c, r) = kTextAttribute;
            }
        }
    }
    const int markerScreenRow = kTextAreaFirstRow - 1 + (markerRow < 1 ? 1 : markerRow);
    CellChar(want, kTextWindowLeft, markerScreenRow) = kMarkerGlyph;
    CellAttribute(want, kTextWindowLeft, markerScreenRow) = kMarkerAttribute;
    ExpectScreen(
        want, skipped,
        "page at offset " + std::to_string(offset) + ", marker row " + std::to_string(markerRow));
}

// The store's characters from 1-based position p, as bytes.
inline const uint8_t* StoreText(int position) {
    return reinterpret_cast<const uint8_t*>(content::ArticleStore) + position - 1;
}

// Key strings in PC codes.
inline std::string Repeat(std::string_view keys, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += keys;
    return out;
}

}  // namespace viewer_test
