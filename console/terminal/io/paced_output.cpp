// The pace of the caller's link: one for the program, looked at whenever queued frames may go.
#include "console/terminal/io/clock.h"
#include "console/terminal/io/link_pace.h"
#include "console/terminal/io/terminal_output.h"

namespace console::io {
namespace {

LinkPace pace;

}  // namespace

void StartPacing(long bitsPerSecond) {
    StartPace(pace, bitsPerSecond, NowMs(), OutputBytesWritten());
    pace.metered = pace.given && OutputHidesUnread();
}

int PacedRoom() {
    const int queued = QueuedOutputBytes();
    return LookAtLink(pace, NowMs(), queued > 0 ? queued : 0, OutputBytesWritten());
}

int PacedShare() {
    return PaceShare(pace);
}

}  // namespace console::io
