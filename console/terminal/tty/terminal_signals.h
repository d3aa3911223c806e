// The signal flags with their self-pipe, and the signals held or turned into breaks. Nothing
// outside the terminal device includes this.
#pragma once

namespace console::tty {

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
