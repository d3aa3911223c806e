// The terminal's output: an open file description of its own, non-blocking, so that a terminal
// that stops reading can never hold the program in write(). Writes wait for room with poll():
// without limit while the program runs, for a bounded time on the way out. The shell's own
// description of the terminal keeps its flags.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>

#include "console/terminal/terminal_parts.h"

namespace console::terminal {
namespace {

int outputFd = STDOUT_FILENO;
volatile sig_atomic_t writing = 0;
volatile sig_atomic_t cut = 0;

}  // namespace

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void OpenOutput() {
    if (!isatty(STDOUT_FILENO)) return;  // files never block; pipes are written as they are
    char path[256];
    if (ttyname_r(STDOUT_FILENO, path, sizeof path) != 0) return;
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) outputFd = fd;
}

Written WriteOutput(const char* bytes, int length, int waitMs, WakeFds wake) {
    const int savedErrno = errno;
    writing = 1;
    const long deadline = NowMs() + (waitMs > 0 ? waitMs : 0);
    Written result{WriteStatus::kDone, 0};
    while (result.count < length) {
        const ssize_t n =
            write(outputFd, bytes + result.count, static_cast<size_t>(length - result.count));
        if (n > 0) {
            result.count += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (!(n < 0 && errno == EAGAIN)) {
            result.status = WriteStatus::kGone;  // EIO after a hangup, EPIPE: the screen is gone
            break;
        }
        const long left = deadline - NowMs();
        if (waitMs >= 0 && left <= 0) {
            result.status = WriteStatus::kTimedOut;
            break;
        }
        // A descriptor of -1 is skipped by poll.
        pollfd fds[3] = {{outputFd, POLLOUT, 0}, {wake.signals, POLLIN, 0}, {wake.keys, POLLIN, 0}};
        const int ready = poll(fds, 3, waitMs >= 0 ? static_cast<int>(left) : -1);
        if (ready > 0 && (fds[1].revents != 0 || fds[2].revents != 0)) {
            result.status = WriteStatus::kWoken;
            break;
        }
    }
    writing = 0;
    errno = savedErrno;
    return result;
}

// Output nobody reads is of no use once the program ends, and it would keep the restore from
// getting out: what the terminal has not taken yet is dropped.
void DiscardUnsentOutput() {
    tcflush(outputFd, TCOFLUSH);  // not a terminal: ENOTTY, nothing to drop
}

void MarkOutputCut() {
    cut = 1;
}

bool OutputMayBeCut() {
    return cut != 0 || writing != 0;
}

}  // namespace console::terminal
