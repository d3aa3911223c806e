// The text window and the cursor inside it.
#include "console/model/model.h"

namespace console {

void MoveCursor(int column, int row) {
    const TextWindow& w = Console.textWindow;
    if (column < 1 || column > w.right - w.left + 1) return;
    if (row < 1 || row > w.bottom - w.top + 1) return;
    Console.cursorColumn = static_cast<int16_t>(w.left + column - 1);
    Console.cursorRow = static_cast<int16_t>(w.top + row - 1);
}

void SetTextWindow(int left, int top, int right, int bottom) {
    // A rectangle not wholly on the screen is refused whole, as a partly clipped one would put
    // text where the caller did not ask for it.
    if (left < 1 || top < 1 || right > kColumns || bottom > kRows) return;
    if (left > right || top > bottom) return;
    Console.textWindow = TextWindow{static_cast<int16_t>(left), static_cast<int16_t>(top),
                                    static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
    Console.cursorColumn = static_cast<int16_t>(left);
    Console.cursorRow = static_cast<int16_t>(top);
}

void ClearTextWindow() {
    const TextWindow& w = Console.textWindow;
    for (int row = w.top; row <= w.bottom; ++row) {
        for (int column = w.left; column <= w.right; ++column) {
            StoreCell(column, row, ' ', Console.currentAttribute);
        }
    }
    Console.cursorColumn = w.left;
    Console.cursorRow = w.top;
}

}  // namespace console
