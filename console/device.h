// What the console model needs from the device behind it. Exactly one device is linked into a
// program: the real terminal (terminal_device.cpp) or the headless one for tests.
#pragma once

#include <cstdint>

#include "console/console.h"

namespace console {

constexpr int kBreakOrEnd = -1;

void DeviceStart();
// True once the break key, a terminating signal or the end of input has been seen.
bool DeviceBreakRequested();
// Sends what changed on the screen (the device decides whether a frame is due) and blocks for
// the next key byte in PC codes (0 then the scan code for an extended key); kBreakOrEnd on break.
int DeviceReadKeyByte();
void DeviceDropPendingKeys();
void DeviceBeep();
CalendarDate DeviceCalendarDate();
// Sends the last frame, puts the terminal back as it was found and ends with exitCode.
[[noreturn]] void DeviceEndProgram(int exitCode);
// From now on a break that cannot wait for the program (a second one while the first is not yet
// honoured) ends it with exit code 0, as a normal end.
void DeviceFinishDespiteBreak();
// A way out that never comes back to the program removes the file at path first (nullptr: none);
// path is copied.
void DeviceRemoveOnAbruptEnd(const char* path);
// Until released, the signals that would end the program wait (crash signals excepted); one that
// waits counts for DeviceBreakRequested. Holding twice is holding once.
void DeviceHoldBreaks();
void DeviceReleaseBreaks();
// A write past the file-size limit (ulimit -f) then fails with EFBIG rather than ending the
// program by its signal.
void DeviceFailWritesPastSizeLimit();
// Where the reader is (console.h); only a device that speaks keeps it.
void DeviceReportPlace(const ReaderPlace& place);
// What ReadInputLine did with a key, for a device that speaks: a typed character is echoed by
// the screen reader itself, the rest is said. character: the one typed or erased.
enum class LineEdit : uint8_t { Typed, Erased, Cleared, Full, NothingToErase, Ignored };
void DeviceReportLineEdit(LineEdit edit, uint8_t character);
// What the program noted for the call log (console.h).
constexpr int kKeptFileMax = 256;
struct CallNotes {
    char keptFile[kKeptFileMax];
    int keptFileLength;
    bool leftByEsc;
};
const CallNotes& NotedForCall();
// Devices without signals (headless, web) do nothing for the last three.

}  // namespace console
