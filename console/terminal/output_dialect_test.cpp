// Which terminals get the PC's own dialect, and what forces either way.
#include "console/terminal/output_dialect.h"

#include <gtest/gtest.h>

namespace {

using console::DialectChoice;
using console::DialectClues;
using console::OutputDialect;

// The expected results compare through DialectChoice's defaulted ==, so both fields must match:
// kPc and kAscii share a dialect and differ only in asciiOnly.
constexpr DialectChoice kToday{OutputDialect::kXterm, false};
constexpr DialectChoice kPc{OutputDialect::kAnsiBbs, false};
constexpr DialectChoice kAscii{OutputDialect::kAnsiBbs, true};
constexpr DialectChoice kCterm{OutputDialect::kCterm, false};

// Rows with conflicting clues pin the order of precedence: "forced to xterm" expects kToday
// although its door, caller type, TERM and locale all point to a PC terminal. An xterm caller
// likewise settles the choice against TERM=ansi and an IBM437 locale.
TEST(OutputDialect, ChosenFromTheClues) {
    const struct {
        const char* name;
        // Filled by position as forced, doorEmulation, terminalType, term, codeset; four are
        // strings, so swapping two still compiles. No door is -1, because 0 is a door on ASCII and
        // would give kAscii even with TERM=ansi-bbs.
        DialectClues clues;
        DialectChoice dialect;
    } cases[] = {
        {"today's terminal", {nullptr, -1, nullptr, "xterm-256color", "UTF-8"}, kToday},
        {"TERM=ansi-bbs", {nullptr, -1, nullptr, "ansi-bbs", "UTF-8"}, kPc},
        {"TERM=syncterm", {nullptr, -1, nullptr, "syncterm", "ANSI_X3.4-1968"}, kCterm},
        {"TERM=syncterm-256color", {nullptr, -1, nullptr, "syncterm-256color", "UTF-8"}, kCterm},
        {"a telnet caller's type cterm", {nullptr, -1, "cterm", "ansi", "UTF-8"}, kCterm},
        {"TERM=pcansi-25", {nullptr, -1, nullptr, "pcansi-25", "UTF-8"}, kPc},
        {"TERM=ANSI in capitals", {nullptr, -1, nullptr, "ANSI", "UTF-8"}, kPc},
        {"an IBM437 locale", {nullptr, -1, nullptr, "vt100", "IBM437"}, kPc},
        {"xterm-class names never", {nullptr, -1, nullptr, "xterm-ansi", "UTF-8"}, kToday},
        {"a door on ANSI", {nullptr, 1, nullptr, "xterm", "UTF-8"}, kPc},
        {"a door on ASCII", {nullptr, 0, nullptr, "ansi-bbs", "UTF-8"}, kAscii},
        {"a telnet caller's type beats TERM", {nullptr, -1, "syncterm", "xterm", "UTF-8"}, kCterm},
        {"a telnet caller's ansi beats TERM", {nullptr, -1, "ansi", "syncterm", "UTF-8"}, kPc},
        {"an xterm telnet caller", {nullptr, -1, "xterm-256color", "ansi", "IBM437"}, kToday},
        {"a telnet caller that said nothing", {nullptr, -1, "", "ansi-bbs", "UTF-8"}, kPc},
        {"forced to xterm", {"xterm", 1, "syncterm", "ansi-bbs", "IBM437"}, kToday},
        {"forced to ansi-bbs", {"ansi-bbs", -1, nullptr, "xterm", "UTF-8"}, kPc},
        {"forced to ascii", {"ascii", -1, nullptr, "xterm", "UTF-8"}, kAscii},
        {"a forcing word unknown", {"vga", -1, nullptr, "xterm", "UTF-8"}, kToday},
    };
    // EXPECT_EQ does not stop the test, so one run reports every failing row, and the streamed
    // name tells which it was.
    for (const auto& c : cases)
        EXPECT_EQ(console::ChooseDialect(c.clues), c.dialect) << c.name;
}

}  // namespace
