// The terminal's output: an open file description of its own, non-blocking, so that a terminal
// that stops reading can never hold the program in write(). Writes wait for room with poll():
// without limit while the program runs, for a bounded time on the way out. The shell's own
// description of the terminal keeps its flags.
#include "console/terminal/io/terminal_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/terminal/io/clock.h"

namespace console::io {
namespace {

int outputFd = STDOUT_FILENO;
// A caller's socket is written with send() that does not wait, which leaves the description
// shared with the board (or inetd) as it was, and raises no SIGPIPE.
bool outputIsSocket = false;

ssize_t WriteSome(const char* bytes, size_t length) {
    if (outputIsSocket) return send(outputFd, bytes, length, MSG_DONTWAIT | MSG_NOSIGNAL);
    return write(outputFd, bytes, length);
}
volatile sig_atomic_t writing = 0;
volatile sig_atomic_t cut = 0;
long written = 0;
// A TCP connection: bytes its queue let through may wait unread on the caller's side.
bool outputIsNetwork = false;

}  // namespace

void OpenOutput(int fd) {
    struct stat status {};
    outputFd = fd;
    if (fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode)) {
        outputIsSocket = true;
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        outputIsNetwork = getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
                          (address.ss_family == AF_INET || address.ss_family == AF_INET6);
        return;
    }
    // Files never block; pipes are written as they are. A terminal, or a door's serial line that
    // flow control may stop, gets a description of its own.
    if (!isatty(fd)) return;
    char path[256];
    if (ttyname_r(fd, path, sizeof path) != 0) return;
    const int own = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (own >= 0) outputFd = own;
}

int QueuedOutputBytes() {
    int queued = 0;
    // SIOCOUTQ on a socket is TIOCOUTQ's number on Linux.
    return ioctl(outputFd, TIOCOUTQ, &queued) == 0 ? queued : -1;
}

long OutputBytesWritten() {
    return written;
}

bool OutputHidesUnread() {
    return outputIsNetwork;
}

Written WriteOutput(const char* bytes, int length, int waitMs, WakeFds wake) {
    const int savedErrno = errno;
    writing = 1;
    const long deadline = NowMs() + (waitMs > 0 ? waitMs : 0);
    Written result{WriteStatus::kDone, 0};
    while (result.count < length) {
        const ssize_t n =
            WriteSome(bytes + result.count, static_cast<size_t>(length - result.count));
        if (n > 0) {
            result.count += static_cast<int>(n);
            written += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (!(n < 0 && errno == EAGAIN)) {
            // EIO after a hangup, EPIPE, ECONNRESET: the screen is gone
            result.status = WriteStatus::kGone;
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
bool DiscardUnsentOutput() {
    return tcflush(outputFd, TCOFLUSH) == 0;  // not a terminal: ENOTTY, nothing to drop
}

void MarkOutputCut() {
    cut = 1;
}

bool OutputMayBeCut() {
    return cut != 0 || writing != 0;
}

}  // namespace console::io
