// What the terminal device's files share: the tty's modes and their restore, bounded writes, and
// the signal flags with their self-pipe. Nothing outside the terminal device includes this.
#pragma once

#include "console/terminal/terminal_capabilities.h"

namespace console::terminal {

// terminal_modes.cpp
// Saves the settings of fd once and puts it in raw mode; false when fd is not a terminal.
bool EnterRawMode(int fd);
// Raw mode again after the program was stopped and continued; async-signal-safe.
void ReenterRawMode();
// From now on the way out sends the restore string to the output.
void MarkOutputChanged();
// The restore string of the terminal's dialect (today's until told).
void UseRestoreFor(OutputDialect dialect);
// The way out sets DECSCUSR shape (0-6), as the terminal reported it, with the restore string.
void GiveBackCursorShape(int shape);
// Puts back what was changed: the restore string, then the saved settings. Safe in a signal
// handler and safe to call twice. LeaveTerminal is for the way out; SuspendTerminal for a stop,
// after which ReenterRawMode takes the terminal again.
void LeaveTerminal();
void SuspendTerminal();

// terminal_output.cpp
long NowMs();  // CLOCK_MONOTONIC in ms; async-signal-safe
// From now on output goes to fd: for the terminal on standard output through a non-blocking
// description of its own, for a socket through sends that do not wait.
void OpenOutput(int fd);
enum class WriteStatus { kDone, kTimedOut, kWoken, kGone };
struct Written {
    WriteStatus status;
    int count;  // bytes that went out
};
// What may end a wait for room early (-1: nothing): the signal pipe, and the keys, among which
// the break key may come.
struct WakeFds {
    int signals;
    int keys;
};
inline constexpr WakeFds kNoWake = {-1, -1};
// Writes the bytes, waiting for room at most waitMs in all (-1: no limit) and stopping early when
// one of wake becomes readable (or hangs up). Async-signal-safe.
Written WriteOutput(const char* bytes, int length, int waitMs, WakeFds wake);
// Drops what was written and the terminal has not taken yet; false when nothing could be dropped
// (a socket keeps it). Async-signal-safe.
bool DiscardUnsentOutput();
// The bytes written that the link has not sent on yet (the kernel's queue), or -1 when it cannot
// tell.
int QueuedOutputBytes();
// A frame was given up half-way: the terminal may be inside an escape sequence.
void MarkOutputCut();
bool OutputMayBeCut();

// terminal_signals.cpp
void InstallSignalHandlers();
int SignalPipeFd();  // readable when a signal came
void DrainSignalPipe();
bool BreakSignalled();  // SIGINT, SIGTERM, SIGHUP or SIGQUIT
bool TakeResize();      // SIGWINCH (or a continue after a stop) since the last call
// From now on every signal that would end the program (crash signals excepted) is a break that
// changes nothing: a second one ends the program at once with exit code 0.
void FinishDespiteSignals();
// Every signal but the crash signals waits until released; EndingSignalHeld: one that would end
// the program waits.
void HoldEndingSignals();
void ReleaseEndingSignals();
bool EndingSignalHeld();
void IgnoreFileSizeSignal();
// A signal that ends the program without coming back to it unlinks path first (nullptr: none).
void RemoveOnAbruptEnd(const char* path);

}  // namespace console::terminal
