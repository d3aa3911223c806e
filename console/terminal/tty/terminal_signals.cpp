// Signal handling for the terminal device. Handlers only set flags and write the self-pipe, so
// a blocked key read wakes; a second break, and every other signal that would end the program,
// removes the file the program named for that, puts the terminal back and ends it (the latter
// raised again to have its own effect, a core dump where it makes one); a stop from outside
// (SIGTSTP) puts it back, stops, and takes raw mode again on continue (SIGCONT).
#include "console/terminal/tty/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "console/terminal/tty/terminal_modes.h"

namespace console::tty {
namespace {

constexpr int kBreakExitCode = 255;
constexpr int kBreakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// The other signals whose default action ends the process (those after SIGTRAP dump core too).
constexpr int kEndingSignals[] = {
    SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGPWR,
    SIGIO,   SIGSTKFLT, SIGTRAP, SIGSYS,    SIGXCPU, SIGXFSZ,
};

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t breakSignalled = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t urgentBreakExitCode = kBreakExitCode;
char leftoverPath[256];
volatile sig_atomic_t leftoverKept = 0;
bool holding = false;
sigset_t unheldMask;

void RemoveLeftover() {
    if (leftoverKept) unlink(leftoverPath);
}

void Wake() {
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(pipeFds[1], &byte, 1);  // full pipe: already awake
    errno = savedErrno;
}

void OnBreakSignal(int) {
    if (breakSignalled) {
        // A second one while the first is not yet honoured: the program is stuck, end now.
        RemoveLeftover();
        LeaveTerminal();
        _exit(urgentBreakExitCode);
    }
    breakSignalled = 1;
    Wake();
}

void OnResize(int) {
    resized = 1;
    Wake();
}

// Continued after a stop we did not see (SIGSTOP): the shell may have reset the terminal and
// drawn over the screen.
void OnContinue(int) {
    ReenterRawMode();
    resized = 1;
    Wake();
}

void OnEnd(int signalNumber) {
    RemoveLeftover();
    LeaveTerminal();
    raise(signalNumber);  // the handler was reset on entry: this ends the program as it would
}

void Install(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = flags;
    sigaction(signalNumber, &action, nullptr);
}

void InstallUnlessIgnored(int signalNumber, void (*handler)(int), int flags) {
    struct sigaction old {};
    if (sigaction(signalNumber, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;
    Install(signalNumber, handler, flags);
}

void OnStop(int) {
    const int savedErrno = errno;
    SuspendTerminal();
    Install(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued: raw mode again and a full repaint, as the shell drew over the screen.
    Install(SIGTSTP, OnStop, SA_RESTART);
    ReenterRawMode();
    resized = 1;
    Wake();
    errno = savedErrno;
}

}  // namespace

void InstallSignalHandlers() {
    if (pipe(pipeFds) == 0) {
        for (int fd : pipeFds) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    // A signal ignored when the program started (nohup's SIGHUP, SIGINT for a background job, a
    // parent's choice) stays ignored.
    for (int s : kBreakSignals)
        InstallUnlessIgnored(s, OnBreakSignal, SA_RESTART);
    for (int s : kCrashSignals)
        Install(s, OnEnd, SA_RESETHAND | SA_NODEFER);
    for (int s : kEndingSignals)
        InstallUnlessIgnored(s, OnEnd, SA_RESETHAND | SA_NODEFER);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        InstallUnlessIgnored(s, OnEnd, SA_RESETHAND | SA_NODEFER);
    Install(SIGWINCH, OnResize, SA_RESTART);
    Install(SIGTSTP, OnStop, SA_RESTART);
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGPIPE, SIG_IGN, 0);  // a closed output shows as EPIPE, which writes ignore
}

int SignalPipeFd() {
    return pipeFds[0];
}

void DrainSignalPipe() {
    char bytes[64];
    while (read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
}

bool BreakSignalled() {
    return breakSignalled != 0;
}

bool TakeResize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

void FinishDespiteSignals() {
    urgentBreakExitCode = 0;
    for (int s : kEndingSignals)
        InstallUnlessIgnored(s, OnBreakSignal, SA_RESTART);
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        InstallUnlessIgnored(s, OnBreakSignal, SA_RESTART);
}

void HoldEndingSignals() {
    if (holding) return;
    sigset_t held;
    sigfillset(&held);
    for (int crash : kCrashSignals)
        sigdelset(&held, crash);
    for (int crash : {SIGTRAP, SIGSYS})
        sigdelset(&held, crash);
    sigprocmask(SIG_BLOCK, &held, &unheldMask);
    holding = true;
}

void ReleaseEndingSignals() {
    if (!holding) return;
    holding = false;
    sigprocmask(SIG_SETMASK, &unheldMask, nullptr);  // what waited is delivered here
}

bool EndingSignalHeld() {
    sigset_t waiting;
    if (!holding || sigpending(&waiting) != 0) return false;
    const auto ends = [&](int s) {
        struct sigaction now {};
        return sigismember(&waiting, s) == 1 && sigaction(s, nullptr, &now) == 0 &&
               now.sa_handler != SIG_IGN;
    };
    for (int s : kBreakSignals)
        if (ends(s)) return true;
    for (int s : kEndingSignals)
        if (ends(s)) return true;
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        if (ends(s)) return true;
    return false;
}

void IgnoreFileSizeSignal() {
    Install(SIGXFSZ, SIG_IGN, 0);
}

// The handlers read the path only while leftoverKept is set: it is cleared before the path
// changes and set once the whole path is in place.
void RemoveOnAbruptEnd(const char* path) {
    leftoverKept = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (path == nullptr || std::strlen(path) >= sizeof leftoverPath) return;
    std::strcpy(leftoverPath, path);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    leftoverKept = 1;
}

}  // namespace console::tty
