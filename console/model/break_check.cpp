// Ctrl-Break: pending keys dropped, "^C" and a line break written, exit code 255.
#include "console/device.h"
#include "console/model/model.h"

namespace console {

constexpr int kBreakExitCode = 255;

void EndOnBreak() {
    DeviceDropPendingKeys();
    for (char c : std::string_view("^C\r\n"))
        WriteByteUnchecked(static_cast<uint8_t>(c));
    EndProgram(kBreakExitCode);
}

void CheckBreak() {
    if (DeviceBreakRequested()) EndOnBreak();
}

}  // namespace console
