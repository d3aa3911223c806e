// The text console both programs draw and read through: the PC's 80x25 colour text screen,
// keyboard, clock and exit, as one program-wide record with free functions over it.
//
// Places are 1-based (column, row). Which device sits behind the console (the real terminal or
// the headless one used by tests) is chosen at link time: link console_terminal or
// console_headless next to console_model.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/screen_picture.h"

namespace console {

struct TextWindow {
    int16_t left, top, right, bottom;  // screen cells, inclusive
};

struct TextConsole {
    uint8_t displayMemory[kScreenBytes];
    int16_t cursorColumn, cursorRow;  // screen place
    TextWindow textWindow;
    uint8_t currentAttribute;
};

// The one console of the program. Devices read it to render; tests read it to check cells.
extern TextConsole Console;

struct CalendarDate {
    uint16_t year, month, day;
};

constexpr int kInputLineMax = 126;

// Sets the console to its start state and starts the device: display memory blank (spaces in
// 07h), cursor at (1, 1), window the whole screen, CurrentAttribute that of the cell under the
// cursor with blink cleared.
void StartConsole();

void ShowPicture(const ScreenPicture& picture);
void PutCharacters(int firstCell, const uint8_t* characters, int count);
void SetForeground(int colour);
void SetBackground(int colour);
void MoveCursor(int column, int row);  // relative to the window; ignored outside it
void SetTextWindow(int left, int top, int right, int bottom);
void ClearTextWindow();
void WriteText(std::string_view text);
void WriteText(char character);
uint8_t ReadKeyByte();
// Reads one edited line into line (room for kInputLineMax characters) and returns its length.
int ReadInputLine(char* line);
CalendarDate GetCalendarDate();
[[noreturn]] void EndProgram(int exitCode);

// For a step that cannot be undone (siteapp renaming its file into place): ask whether a break
// is pending, end on it as the break key does, or, once the step is done, finish the run as a
// normal one whatever breaks come: exit code 0, a break only cutting short the wait for a
// terminal that does not read. Only for last steps that read no keys; StartConsole acts on breaks
// again.
bool BreakPending();
[[noreturn]] void EndOnBreak();
void FinishDespiteBreak();

// A file the program is writing under a name of its own (nullptr: none): a way out that never
// comes back to the program (a second break, a signal that ends it) removes it first.
void RemoveOnAbruptEnd(const char* path);
// Around a step that must not be cut half-way: signals that would end the program wait until
// released, and BreakPending counts one that waits.
void HoldBreaks();
void ReleaseBreaks();
// For a program that writes files: a write past the file-size limit fails as a write does.
void FailWritesPastSizeLimit();

// Where the reader is, in the program's own words, for a device that tells a screen reader (the
// browser's); the terminal and headless devices ignore it. The texts are the program's constant
// tables: a device may keep them.
enum class PlaceKind : uint8_t { Menu, Page, Article, Question };
// What the last key could not do.
enum class PlaceNote : uint8_t { None, AtTop, AtEnd };
struct ReaderPlace {
    PlaceKind kind;
    std::string_view title;  // the menu, page or article; the form
    std::string_view entry;  // the highlighted entry; the question's label
    // The entry of count entries; the question of count; an article's first line shown of its
    // count lines.
    int16_t number, count;
    std::span<const std::string_view> entries;  // a menu's labels in their order
    // The rows read out when the screen is new (0, 0: none): the picture's own words, not its
    // decoration.
    int16_t firstTextRow, lastTextRow;
    PlaceNote note;
};
void ReportPlace(const ReaderPlace& place);

// For the call log of a device that keeps one (the terminal's): the file the run kept, as its
// path from the current directory, and that the run's normal end was the reader's Esc.
void NoteKeptFile(std::string_view path);
void NoteLeftByEsc();

// A failed file operation: "Runtime error NNN at XXXX:YYYY." and a line break, then the program
// ends with number as its exit code.
[[noreturn]] void ReportRuntimeError(int number, uint16_t segment, uint16_t offset);

}  // namespace console
