// Ctrl-Break: pending keys dropped, "^C" and a line break written, exit code 255; and the switch
// that stops acting on it once a program has done what it cannot undo.
#include "console/device.h"
#include "console/model/model.h"

namespace console {

constexpr int kBreakExitCode = 255;

namespace {
bool breakIgnored = false;
}  // namespace

void EndOnBreak() {
    DeviceDropPendingKeys();
    for (char c : std::string_view("^C\r\n"))
        WriteByteUnchecked(static_cast<uint8_t>(c));
    EndProgram(kBreakExitCode);
}

void CheckBreak() {
    if (!breakIgnored && DeviceBreakRequested()) EndOnBreak();
}

bool BreakPending() {
    return DeviceBreakRequested();
}

void FinishDespiteBreak() {
    breakIgnored = true;
    DeviceFinishDespiteBreak();
}

void RemoveOnAbruptEnd(const char* path) {
    DeviceRemoveOnAbruptEnd(path);
}

void HoldBreaks() {
    DeviceHoldBreaks();
}

void ReleaseBreaks() {
    DeviceReleaseBreaks();
}

void FailWritesPastSizeLimit() {
    DeviceFailWritesPastSizeLimit();
}

void ActOnBreak() {
    breakIgnored = false;
}

}  // namespace console
