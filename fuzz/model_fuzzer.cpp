// Fuzz target: the input is read as a sequence of console operations with arbitrary arguments
// (cells, places and windows far off the screen, negative numbers) and key scripts for the
// reads. The model must never touch memory outside display memory or the caller's line, and
// must keep the cursor inside the window and the window on the screen.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/headless/headless.h"

namespace {

using namespace console;

// Reads the fuzz input from front to back. Once it runs out each read gives 0, so an operation
// begun on the last byte still gets all its arguments.
struct Input {
    const uint8_t* data;
    size_t size;

    uint8_t Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    // Mostly small numbers near the screen's range, sometimes any 32-bit value.
    int Number() {
        // An odd first byte takes one more as a signed value, -128 to 127: 01 FF gives -1. An even
        // one takes four, high byte first: 00 80 00 00 00 gives the lowest 32-bit int.
        const uint8_t kind = Byte();
        if (kind & 1) return static_cast<int8_t>(Byte());
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = value << 8 | Byte();
        int result;
        std::memcpy(&result, &value, sizeof result);
        return result;
    }
};

// Global because RunOperations is handed to headless::RunProgram without arguments.
Input input;

// A trap crashes the process, which is how the fuzzer learns of a failing input. Window edges and
// cursor are 1-based and inclusive.
void CheckInvariants() {
    const TextWindow& w = Console.textWindow;
    if (w.left < 1 || w.top < 1 || w.right > kColumns || w.bottom > kRows) __builtin_trap();
    if (w.left > w.right || w.top > w.bottom) __builtin_trap();
    if (Console.cursorColumn < w.left || Console.cursorColumn > w.right) __builtin_trap();
    if (Console.cursorRow < w.top || Console.cursorRow > w.bottom) __builtin_trap();
}

void FeedScript() {
    // At most 159, so the script fits keys.
    const int length = input.Byte() % 160;
    char keys[160];
    for (int i = 0; i < length; ++i)
        keys[i] = static_cast<char>(input.Byte());
    headless::FeedKeys(std::string_view(keys, static_cast<size_t>(length)));
    // An exhausted input gives 0 here too, so a script cut short ends with a break.
    if (input.Byte() % 4 == 0) headless::FeedBreak();
}

void RunOperations() {
    static ScreenPicture picture;
    // Ends because each pass takes at least the operation byte.
    while (input.size > 0) {
        switch (input.Byte() % 13) {
            case 0: {
                const uint8_t fill = input.Byte();
                std::memset(picture.bytes, fill, sizeof picture.bytes);
                ShowPicture(picture);
                break;
            }
            case 1: {
                uint8_t characters[96];
                const int first = input.Number();
                // 0 to 96, the size of characters; first may be any int.
                const int count = input.Byte() % 97;
                for (int i = 0; i < count; ++i)
                    characters[i] = input.Byte();
                PutCharacters(first, characters, count);
                break;
            }
            case 2:
                SetForeground(input.Number());
                break;
            case 3:
                SetBackground(input.Number());
                break;
            case 4: {
                // Read into a local first: C++ leaves the order of argument evaluation open, and
                // the same input must always give the same call.
                const int column = input.Number();
                MoveCursor(column, input.Number());
                break;
            }
            case 5: {
                const int left = input.Number(), top = input.Number(), right = input.Number();
                SetTextWindow(left, top, right, input.Number());
                break;
            }
            case 6:
                ClearTextWindow();
                break;
            case 7: {
                char text[64];
                const int length = input.Byte() % 65;
                for (int i = 0; i < length; ++i)
                    text[i] = static_cast<char>(input.Byte());
                WriteText(std::string_view(text, static_cast<size_t>(length)));
                break;
            }
            case 8:
                WriteText(static_cast<char>(input.Byte()));
                break;
            case 9: {
                // Keys go in before the read that takes them.
                FeedScript();
                char line[kInputLineMax];
                const int length = ReadInputLine(line);
                if (length < 0 || length > kInputLineMax) __builtin_trap();
                break;
            }
            case 10:
                FeedScript();
                ReadKeyByte();
                break;
            case 11:
                // The report does not return, so a second byte must match too; otherwise about one
                // operation in thirteen would end the run early.
                if (input.Byte() == 0xA5) {
                    const int number = input.Number();
                    const auto segment = static_cast<uint16_t>(input.Number());
                    ReportRuntimeError(number, segment, static_cast<uint16_t>(input.Number()));
                }
                break;
            case 12:
                StartConsole();
                break;
        }
        CheckInvariants();
    }
}

}  // namespace

// Each input starts from a reset console, so a crash repeats from its input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    headless::Reset();
    input = Input{data, size};
    headless::RunProgram(RunOperations);
    // Covers a run that ended inside an operation, before the loop's own check.
    CheckInvariants();
    return 0;
}
