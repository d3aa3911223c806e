// The screen's geometry and one full 80x25 colour text screen as display memory holds it:
// character byte, attribute byte.
#pragma once

#include <cstdint>

namespace console {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kCells = kColumns * kRows;
constexpr int kScreenBytes = kCells * 2;

// Cell number (from 0, row by row) of a 1-based screen place.
constexpr int CellIndex(int column, int row) {
    return (row - 1) * kColumns + (column - 1);
}

struct ScreenPicture {
    uint8_t bytes[kScreenBytes];  // row 1 first; each cell: CP437 character, then attribute
};

}  // namespace console
