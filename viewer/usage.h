// What `issueview --help` prints.
#pragma once

#include "command_line/command_line.h"

namespace viewer {

// Holds the command's name and its whole help page as one compile-time constant that every
// including source file shares. The adjacent literals join into a single string, so each printed
// line needs its own \n. Nothing here is computed: a changed key, option or exit status must be
// edited in by hand.
inline constexpr command_line::ProgramText kProgramText{
    "issueview",
    "Usage: issueview [--help | --version | --telnet | --door32 FILE]\n"
    "Shows The QAX Report, issue #3 (October 1991), a PC text-screen magazine of\n"
    "game reviews and computing news, as the PC's 80x25 colour screen showed it.\n"
    "\n"
    "Keys: Up and Down move the highlight or scroll an article a line, PgUp and\n"
    "PgDn ten lines, Home and End go to its first and last page. Enter opens,\n"
    "Esc goes back, and on the main menu leaves (exit status 0).\n"
    "Ctrl-\\ breaks off (exit status 255).\n"
    "The terminal needs at least 80x25; a UTF-8 locale shows the PC's own glyphs.\n"
    "\n"
    "--telnet        speak telnet on standard input and output (started per\n"
    "                connection by inetd or systemd)\n"
    "--door32 FILE   run as a bulletin board's door, from its DOOR32.SYS\n"
    "\n"
    "See issueview(1).\n"};

}  // namespace viewer
