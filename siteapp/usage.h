// What `siteapp --help` prints.
#pragma once

#include "command_line/command_line.h"

namespace siteapp {

inline constexpr command_line::ProgramText kProgramText{
    "siteapp",
    "Usage: siteapp [--help | --version | --telnet | --door32 FILE]\n"
    "       siteapp --show FILE | --list [DIR]\n"
    "The QAX Report's application form for bulletin boards that want to become\n"
    "distribution sites: asks 23 answers and writes them to XXXsite.qax in the\n"
    "current directory, XXX being the first three characters of the board's name.\n"
    "\n"
    "Keys: type each answer and end it with Enter; Backspace erases the last\n"
    "character, Esc the whole line. Ctrl-\\ breaks off (exit status 255, no file).\n"
    "The terminal needs at least 80x25; a UTF-8 locale shows the PC's own glyphs.\n"
    "\n"
    "--telnet        speak telnet on standard input and output (started per\n"
    "                connection by inetd or systemd)\n"
    "--door32 FILE   run as a bulletin board's door, from its DOOR32.SYS\n"
    "--show FILE     print one application, each answer under its question\n"
    "--list [DIR]    list the applications kept in DIR (the current directory),\n"
    "                newest first: time (UTC), board, SysOp, path\n"
    "\n"
    "See siteapp(1).\n"};

}  // namespace siteapp
