// Teletype output into the text window: control bytes, wrap at the right edge, scroll at the
// bottom.
#include "console/device.h"
#include "console/model/model.h"

namespace console {
namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;

void ScrollWindowUp() {
    const TextWindow& w = Console.textWindow;
    for (int row = w.top; row < w.bottom; ++row) {
        for (int column = w.left; column <= w.right; ++column) {
            const int below = CellIndex(column, row + 1) * 2;
            StoreCell(column, row, Console.displayMemory[below], Console.displayMemory[below + 1]);
        }
    }
    for (int column = w.left; column <= w.right; ++column) {
        StoreCell(column, w.bottom, ' ', Console.currentAttribute);
    }
}

void LineDown() {
    if (Console.cursorRow < Console.textWindow.bottom) {
        ++Console.cursorRow;
    } else {
        ScrollWindowUp();
    }
}

}  // namespace

void WriteByteUnchecked(uint8_t byte) {
    const TextWindow& w = Console.textWindow;
    switch (byte) {
        case kBell:
            DeviceBeep();
            return;
        case kBackspace:
            if (Console.cursorColumn > w.left) --Console.cursorColumn;
            return;
        case kLineFeed:
            LineDown();
            return;
        case kCarriageReturn:
            Console.cursorColumn = w.left;
            return;
        default:
            break;
    }
    StoreCell(Console.cursorColumn, Console.cursorRow, byte, Console.currentAttribute);
    // The cursor never rests past the right edge: writing the window's last column wraps (and
    // on the last line scrolls) at once, as the PC did.
    if (Console.cursorColumn < w.right) {
        ++Console.cursorColumn;
    } else {
        Console.cursorColumn = w.left;
        LineDown();
    }
}

void WriteText(std::string_view text) {
    CheckBreak();
    for (char c : text)
        WriteByteUnchecked(static_cast<uint8_t>(c));
}

void WriteText(char character) {
    CheckBreak();
    WriteByteUnchecked(static_cast<uint8_t>(character));
}

}  // namespace console
