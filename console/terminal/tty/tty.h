// The tty's side of the terminal device: raw mode and the restore every way out sends, and the
// signal flags with their self-pipe. Nothing outside the terminal device includes this.
#pragma once

#include "console/terminal/terminal_capabilities.h"

namespace console::tty {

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

}  // namespace console::tty
