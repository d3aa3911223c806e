// The tty's settings: saved once, raw mode for reading keys, and the one way back used by every
// way out (normal end, break, signals, crashes), which must stay async-signal-safe.
#include "console/terminal/tty/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "console/terminal/io/clock.h"
#include "console/terminal/io/terminal_output.h"
#include "console/terminal/tty/restore_strings.h"

namespace console::tty {
namespace {

termios savedSettings;
int ttyFd = -1;
volatile sig_atomic_t settingsSaved = 0;
volatile sig_atomic_t rawActive = 0;
volatile sig_atomic_t outputChanged = 0;
volatile sig_atomic_t finished = 0;  // on the way out: nothing may take raw mode again
// The way out speaks the dialect the frames did; set before the first frame, read by handlers.
constexpr OutputDialect kFirstDialect = TerminalCapabilities{}.dialect;
const RestoreString* volatile restoreString = &RestoreStringFor(kFirstDialect);
// Whether that dialect sets cursor shapes, so that one is given back.
volatile sig_atomic_t cursorShapes = !ModeOn(kFirstDialect, Mode::kCursorShape).empty();
// The restore string with the cursor shape to give back, once the terminal said it; the handlers
// read it only once its length is set.
char restoreWithShape[sizeof(RestoreString::bytes) + 8];
volatile sig_atomic_t restoreWithShapeLength = 0;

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

void UseRestoreFor(OutputDialect dialect) {
    restoreString = &RestoreStringFor(dialect);
    cursorShapes = !ModeOn(dialect, Mode::kCursorShape).empty();
}

void GiveBackCursorShape(int shape) {
    if (restoreWithShapeLength != 0 || shape < 0 || shape > 9) return;
    if (!cursorShapes) return;
    int length = 0;
    for (char c : restoreString->View())
        restoreWithShape[length++] = c;
    for (char c : {'\x1b', '[', static_cast<char>('0' + shape), ' ', 'q'})
        restoreWithShape[length++] = c;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    restoreWithShapeLength = length;
}

namespace {

// A terminal that does not read gets this long for the restore string; then the settings go
// back at once rather than after the output drains, which would never happen.
constexpr int kRestoreWaitMs = 250;
constexpr char kCancel = 0x18;  // CAN: ends an escape sequence a cut frame left open

// The restore string whole, so that the terminal is sane when it reads again: after a frame given
// up half-way, or a restore that found no room, what it has not taken is dropped and CAN ends the
// sequence it may be inside. True once all of it is in the terminal's queue. A second try only
// where the drop made room: a socket keeps its queue, and a second wait would find none either.
bool SendRestoreString() {
    bool cut = io::OutputMayBeCut();
    for (int attempt = 0; attempt < 2; ++attempt) {
        const long deadline = io::NowMs() + kRestoreWaitMs;
        if (cut) {
            if (!io::DiscardUnsentOutput() && attempt > 0) return false;
            io::WriteOutput(&kCancel, 1, kRestoreWaitMs, io::kNoWake);
        }
        const long left = deadline - io::NowMs();
        const int length = restoreWithShapeLength;
        const char* bytes = length != 0 ? restoreWithShape : restoreString->bytes;
        const io::Written w = io::WriteOutput(bytes, length != 0 ? length : restoreString->length,
                                              left > 0 ? static_cast<int>(left) : 0, io::kNoWake);
        if (w.status != io::WriteStatus::kTimedOut) return w.status == io::WriteStatus::kDone;
        cut = true;
    }
    return false;
}

}  // namespace

void SuspendTerminal() {
    const int savedErrno = errno;
    bool drained = true;
    if (outputChanged) {
        outputChanged = 0;
        drained = SendRestoreString();
    }
    if (rawActive) {
        rawActive = 0;
        // After SIGHUP this may fail: nothing to do.
        tcsetattr(ttyFd, drained ? TCSADRAIN : TCSANOW, &savedSettings);
    }
    errno = savedErrno;
}

void LeaveTerminal() {
    finished = 1;
    SuspendTerminal();
}

}  // namespace console::tty
