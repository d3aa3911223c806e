// Which kind of terminal the frames are made for, from what is known of it: today's (UTF-8 or a
// locale's look-alikes, xterm's sequences) or the PC's own kind that bulletin-board callers use
// (code page 437, one byte a cell, ANSI.SYS-level sequences), with or without the PC's graphic
// characters.
#pragma once

#include <cstdint>

#include "console/terminal/terminal_capabilities.h"

namespace console {

// The locale's character set (nl_langinfo(CODESET)) is the PC's own.
bool IsCp437Charset(const char* codeset);

struct DialectClues {
    const char* forced;        // QAX_DIALECT
    int doorEmulation;         // a door file's emulation (0 ASCII, 1-4 ANSI and beyond); -1 none
    const char* terminalType;  // a telnet caller's reported type; null when not asked
    const char* term;          // TERM
    const char* codeset;       // the locale's character set
};
// In that order: forced, door, telnet caller, TERM, locale; else today's terminal.
DialectChoice ChooseDialect(const DialectClues& clues);

}  // namespace console
