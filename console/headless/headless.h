// The headless console device for in-process tests: a scripted keyboard, a fixed date, a beep
// counter, and EndProgram reported back to the test instead of ending the process.
// Link console_headless instead of console_terminal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"

namespace console::headless {

// Console in its start state, empty key script, no break, date 1991-10-19, no beeps.
void Reset();

// Appends keys in PC codes: "\r" Enter, "\x1b" Esc, "\0H"sv Up (0 then the scan code).
void FeedKeys(std::string_view pcCodes);
// A Ctrl-Break that becomes pending once every key fed before it has been read.
void FeedBreak();
void SetDate(CalendarDate date);

// Runs program until it calls EndProgram and returns that exit code; a program that returns
// on its own gives 0. When the key script has run out, the next key read acts as a break
// ("^C", exit code 255), so a test never hangs waiting for keys.
int RunProgram(void (*program)());

int BeepCount();
bool BreaksHeld();  // held and not yet released
int KeysLeft();     // keys fed and not yet read (or dropped by a break)

// Screen readers, 1-based like the console; places off the screen read as 0.
uint8_t CharAt(int column, int row);
uint8_t AttributeAt(int column, int row);
// The row's characters with the trailing spaces removed.
std::string RowText(int row);
// Exactly length characters from (column, row), stopping at the row's end.
std::string RowText(int row, int column, int length);

}  // namespace console::headless
