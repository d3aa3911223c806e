// The tty's settings: raw mode and the restore every way out sends, from a signal handler too.
// Nothing outside the terminal device includes this.
#pragma once

#include "console/terminal/terminal_capabilities.h"

namespace console::tty {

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

}  // namespace console::tty
