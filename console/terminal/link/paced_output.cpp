// The pace of the caller's link: one for the program, looked at whenever queued frames may go.
#include "console/terminal/link/link_pace.h"
#include "console/terminal/link/terminal_output.h"

namespace console::link {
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

}  // namespace console::link
