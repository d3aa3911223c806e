// The tty's settings: saved once, raw mode for reading keys, and the one way back used by every
// way out (normal end, break, signals, crashes), which must stay async-signal-safe.
#include "console/terminal/terminal_modes.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "console/terminal/terminal_parts.h"

namespace console::terminal {
namespace {

termios savedSettings;
int ttyFd = -1;
volatile sig_atomic_t settingsSaved = 0;
volatile sig_atomic_t rawActive = 0;
volatile sig_atomic_t outputChanged = 0;
volatile sig_atomic_t finished = 0;  // on the way out: nothing may take raw mode again

void ApplyRaw(int when) {
    termios raw = savedSettings;
    // As cfmakeraw, except that BRKINT stays as it was: a line BREAK still raises SIGINT, which
    // is our break.
    raw.c_iflag &= ~(IGNBRK | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL);
    raw.c_iflag &= ~IXON;   // Ctrl-S and Ctrl-Q are keys 19 and 17, not flow control
    raw.c_oflag &= ~OPOST;  // our LF is a line feed, not CR LF
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON);
    raw.c_lflag &= ~ISIG;    // Ctrl-C is key 3, Ctrl-Z key 26, Ctrl-\ our break byte
    raw.c_lflag &= ~IEXTEN;  // Ctrl-V and Ctrl-O reach the program too
    raw.c_cflag &= ~(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;  // reads never block: poll() does the waiting
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(ttyFd, when, &raw) == 0) rawActive = 1;
}

}  // namespace

bool EnterRawMode(int fd) {
    if (!isatty(fd)) return false;
    if (!settingsSaved) {
        if (tcgetattr(fd, &savedSettings) != 0) return false;
        ttyFd = fd;
        settingsSaved = 1;
    }
    // TCSANOW, not TCSAFLUSH: keys typed before the program was ready (`make run`, then Down at
    // once) are the user's first keys, and the line discipline still holds them.
    ApplyRaw(TCSANOW);
    return true;
}

void ReenterRawMode() {
    if (settingsSaved && !finished) ApplyRaw(TCSANOW);  // keys typed meanwhile are kept
}

void MarkOutputChanged() {
    outputChanged = 1;
}

void SuspendTerminal() {
    const int savedErrno = errno;
    if (outputChanged) {
        outputChanged = 0;
        WriteAll(STDOUT_FILENO, kRestoreString.bytes, kRestoreString.length);
    }
    if (rawActive) {
        rawActive = 0;
        tcsetattr(ttyFd, TCSADRAIN, &savedSettings);  // after SIGHUP this may fail: nothing to do
    }
    errno = savedErrno;
}

void LeaveTerminal() {
    finished = 1;
    SuspendTerminal();
}

void WriteAll(int fd, const char* bytes, int length) {
    while (length > 0) {
        const ssize_t n = write(fd, bytes, static_cast<size_t>(length));
        if (n > 0) {
            bytes += n;
            length -= static_cast<int>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd ready{fd, POLLOUT, 0};  // output left non-blocking by someone: wait for room
            poll(&ready, 1, -1);
        } else {
            return;  // EIO after a hangup, EPIPE, a closed output: the screen is gone
        }
    }
}

}  // namespace console::terminal
