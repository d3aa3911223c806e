// Direct work on display memory and the current attribute: pictures, character runs, colours.
#include <cstring>

#include "console/model/model.h"

namespace console {

void StoreCell(int column, int row, uint8_t character, uint8_t attribute) {
    if (column < 1 || column > kColumns || row < 1 || row > kRows) return;
    const int cell = CellIndex(column, row);
    Console.displayMemory[cell * 2] = character;
    Console.displayMemory[cell * 2 + 1] = attribute;
}

void ShowPicture(const ScreenPicture& picture) {
    std::memcpy(Console.displayMemory, picture.bytes, kScreenBytes);
}

void PutCharacters(int firstCell, const uint8_t* characters, int count) {
    if (characters == nullptr) return;
    for (int i = 0; i < count; ++i) {
        // Cells before 0 are skipped like those past the screen; compare before adding so that
        // huge arguments cannot overflow.
        if (firstCell >= kCells - i) break;
        const int cell = firstCell + i;
        if (cell < 0) continue;
        Console.displayMemory[cell * 2] = characters[i];
    }
}

void SetForeground(int colour) {
    Console.currentAttribute =
        static_cast<uint8_t>((Console.currentAttribute & 0x70) | (colour & 0x0F));
}

void SetBackground(int colour) {
    Console.currentAttribute =
        static_cast<uint8_t>((Console.currentAttribute & 0x8F) | ((colour & 0x07) << 4));
}

}  // namespace console
