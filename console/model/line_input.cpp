// Line input with echo: printable keys, Backspace, Esc, Enter; everything else ignored.
#include "console/device.h"
#include "console/model/key_codes.h"
#include "console/model/model.h"

namespace console {
namespace {

bool IsPrintable(uint8_t key) {
    return key >= 32 && key != kCtrlBackspace;
}

// Takes back the last echoed character. When the echo wrapped, that character sits at the right
// edge of the line above, so step back over the wrap; if it has scrolled out of the window
// there is nothing left on screen to erase.
void EraseLastEcho() {
    const TextWindow& w = Console.textWindow;
    if (Console.cursorColumn > w.left) {
        --Console.cursorColumn;
    } else if (Console.cursorRow > w.top) {
        --Console.cursorRow;
        Console.cursorColumn = w.right;
    } else {
        return;
    }
    StoreCell(Console.cursorColumn, Console.cursorRow, ' ', Console.currentAttribute);
}

}  // namespace

int ReadInputLine(char* line) {
    int length = 0;
    for (;;) {
        const uint8_t key = ReadKeyByte();
        if (key == kExtendedKey) {
            ReadKeyByte();  // the scan code of an extended key, ignored with it
            DeviceReportLineEdit(LineEdit::Ignored, 0);
        } else if (key == kEnter) {
            WriteByteUnchecked('\r');
            WriteByteUnchecked('\n');
            return length;
        } else if (key == kBackspaceKey) {
            if (length > 0) {
                --length;
                EraseLastEcho();
                DeviceReportLineEdit(LineEdit::Erased, static_cast<uint8_t>(line[length]));
            } else {
                DeviceReportLineEdit(LineEdit::NothingToErase, 0);
            }
        } else if (key == kEsc) {
            DeviceReportLineEdit(length > 0 ? LineEdit::Cleared : LineEdit::NothingToErase, 0);
            while (length > 0) {
                --length;
                EraseLastEcho();
            }
        } else if (!IsPrintable(key)) {
            DeviceReportLineEdit(LineEdit::Ignored, 0);
        } else if (length < kInputLineMax) {
            line[length++] = static_cast<char>(key);
            WriteByteUnchecked(key);
            DeviceReportLineEdit(LineEdit::Typed, key);
        } else {
            DeviceReportLineEdit(LineEdit::Full, key);
        }
    }
}

}  // namespace console
