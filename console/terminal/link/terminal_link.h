// The connection the terminal device works over: the terminal on standard input and output, a
// telnet caller on them, or what a door's DOOR32.SYS hands over (its own terminal, a serial
// line, or the caller's telnet socket); with the door's minutes and what it says of the caller's
// terminal. Nothing outside the terminal device includes this.
#pragma once

#include "console/terminal/link/telnet.h"

namespace console::link {

// Opens what RequestedConnection asks for. A door file that cannot be read or is not one, or
// names a handle that is not open or not of its comm type's kind, is one line on standard error
// and exit code 2.
void OpenLink();
int LinkInputFd();
int LinkOutputFd();
// Keys and frames through a terminal device: raw mode, its size, the start-up questions.
bool LinkIsTerminal();
// Standard input and output are that terminal (a program started from a shell or a local door).
bool LinkIsStandardStreams();
// The far end is a network caller: its hanging up ends the program as a break.
bool LinkIsCaller();
bool LinkSpeaksTelnet();
// Negotiation is ours to do (--telnet), not the board's.
bool LinkNegotiates();
TelnetSession& LinkTelnet();
// The door file's emulation (0 ASCII, 1 ANSI, ...), or -1 without a door.
int LinkDoorEmulation();
// The moment the door's minutes run out (CLOCK_MONOTONIC ms), or -1 without a limit.
long LinkDeadlineMs();
// How long a caller may type nothing before the call ends (ms), or -1 without a limit: a caller
// (telnet or door) has one, from QAX_IDLE_SECONDS or ten minutes; a run from a shell only where
// QAX_IDLE_SECONDS is set.
long LinkIdleLimitMs();
// The link's speed in bits a second where the door file, the line or QAX_BAUD tells it, else 0.
long LinkBitsPerSecond();

}  // namespace console::link
