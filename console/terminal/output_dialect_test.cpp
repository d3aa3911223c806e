// Which terminals get the PC's own dialect, and what forces either way.
#include "console/terminal/output_dialect.h"

#include <gtest/gtest.h>

namespace {

using console::DialectClues;
using console::OutputDialect;

TEST(OutputDialect, ChosenFromTheClues) {
    const struct {
        const char* name;
        DialectClues clues;
        OutputDialect dialect;
    } cases[] = {
        {"today's terminal",
         {nullptr, -1, nullptr, "xterm-256color", "UTF-8"},
         OutputDialect::kXterm},
        {"TERM=ansi-bbs", {nullptr, -1, nullptr, "ansi-bbs", "UTF-8"}, OutputDialect::kPcAnsi},
        {"TERM=syncterm",
         {nullptr, -1, nullptr, "syncterm", "ANSI_X3.4-1968"},
         OutputDialect::kPcAnsi},
        {"TERM=pcansi-25", {nullptr, -1, nullptr, "pcansi-25", "UTF-8"}, OutputDialect::kPcAnsi},
        {"TERM=ANSI in capitals", {nullptr, -1, nullptr, "ANSI", "UTF-8"}, OutputDialect::kPcAnsi},
        {"an IBM437 locale", {nullptr, -1, nullptr, "vt100", "IBM437"}, OutputDialect::kPcAnsi},
        {"xterm-class names never",
         {nullptr, -1, nullptr, "xterm-ansi", "UTF-8"},
         OutputDialect::kXterm},
        {"a door on ANSI", {nullptr, 1, nullptr, "xterm", "UTF-8"}, OutputDialect::kPcAnsi},
        {"a door on ASCII", {nullptr, 0, nullptr, "ansi-bbs", "UTF-8"}, OutputDialect::kPcAscii},
        {"a telnet caller's type beats TERM",
         {nullptr, -1, "syncterm", "xterm", "UTF-8"},
         OutputDialect::kPcAnsi},
        {"an xterm telnet caller",
         {nullptr, -1, "xterm-256color", "ansi", "IBM437"},
         OutputDialect::kXterm},
        {"a telnet caller that said nothing",
         {nullptr, -1, "", "ansi-bbs", "UTF-8"},
         OutputDialect::kPcAnsi},
        {"forced to xterm", {"xterm", 1, "syncterm", "ansi-bbs", "IBM437"}, OutputDialect::kXterm},
        {"forced to ansi-bbs", {"ansi-bbs", -1, nullptr, "xterm", "UTF-8"}, OutputDialect::kPcAnsi},
        {"forced to ascii", {"ascii", -1, nullptr, "xterm", "UTF-8"}, OutputDialect::kPcAscii},
        {"a forcing word unknown", {"vga", -1, nullptr, "xterm", "UTF-8"}, OutputDialect::kXterm},
    };
    for (const auto& c : cases)
        EXPECT_EQ(console::ChooseDialect(c.clues), c.dialect) << c.name;
}

}  // namespace
