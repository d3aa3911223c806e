// Which terminals get the PC's own dialect, and what forces either way.
#include "console/terminal/output_dialect.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using console::ColourMode;
using console::DialectChoice;
using console::DialectClues;
using console::OutputDialect;
using console::TerminalCapabilities;

// What ChooseDialect falls back to when no clue names a PC terminal. The second member is the
// ASCII-only flag.
constexpr DialectChoice kToday{OutputDialect::kXterm, false};
constexpr DialectChoice kPc{OutputDialect::kAnsiBbs, false};
// ASCII is no dialect of its own: it is kAnsiBbs with the flag set, so this differs from kPc in
// that flag alone.
constexpr DialectChoice kAscii{OutputDialect::kAnsiBbs, true};
constexpr DialectChoice kCterm{OutputDialect::kCterm, false};

// The first clue that decides wins, so several rows set the later clues against the expected
// answer. In "forced to xterm" the door, the caller's type, TERM and the locale all point to a PC
// terminal, and the result is still kToday.
TEST(OutputDialect, ChosenFromTheClues) {
    const struct {
        const char* name;
        // In the order forced, door emulation, telnet type, TERM, locale. No door has to be -1,
        // since 0 is a door on ASCII. A null or empty telnet type lets TERM decide; any other type
        // ends the search, so "xterm-256color" gives kToday although TERM is ansi and the locale
        // IBM437.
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
    // EXPECT lets the loop go on after a mismatch, and the row's name tells which one failed.
    for (const auto& c : cases)
        EXPECT_EQ(console::ChooseDialect(c.clues), c.dialect) << c.name;
}

// The record each kind of caller starts with, before any answer: built from the dialect the
// clues choose and the names, field by field (a door's caller on ASCII gets ASCII only, never
// left and right margins), and for today's terminals each TERM family's two background facts.
TEST(OutputDialect, CapabilitiesFromTheDialectAndTheNames) {
    // Members not named here keep the defaults of TerminalCapabilities, so changing a default
    // there also changes what these rows expect. The PC rows expect the same record whether
    // COLORTERM is null, empty or "truecolor".
    constexpr TerminalCapabilities kPcTerminal{
        .backgroundErase = true, .backgroundScroll = true, .dialect = OutputDialect::kAnsiBbs};
    // Copies, so that each variant differs from the plain PC record in just the one member set
    // below.
    TerminalCapabilities asciiPc = kPcTerminal, ctermPc = kPcTerminal;
    asciiPc.asciiOnly = true;
    ctermPc.dialect = OutputDialect::kCterm;
    // The two background facts are separate arguments because families differ: kitty erases in the
    // background in force but does not scroll with it, and the renderer then draws the rows a
    // scroll exposes whole.
    const auto today = [](ColourMode colours, bool utf8, bool erase, bool scroll) {
        return TerminalCapabilities{
            .colours = colours, .utf8 = utf8, .backgroundErase = erase, .backgroundScroll = scroll};
    };
    constexpr ColourMode k16 = ColourMode::kSixteen, k256 = ColourMode::kIndexed256,
                         k24 = ColourMode::kTrueColour;
    const struct {
        const char* name;
        DialectClues clues;
        // "truecolor" raises xterm-256color to 24-bit, while screen-256color stays at 256 colours
        // in spite of it.
        const char* colorTerm;
        // Forcing a dialect leaves the background facts to the names: "forced to xterm" over
        // TERM=ansi-bbs expects both false, where TERM=xterm expects both true.
        TerminalCapabilities capabilities;
    } cases[] = {
        {"a door on ASCII", {nullptr, 0, nullptr, "xterm-256color", "UTF-8"}, "truecolor", asciiPc},
        {"forced to ascii", {"ascii", -1, nullptr, "xterm", "UTF-8"}, nullptr, asciiPc},
        {"a door on ANSI", {nullptr, 1, nullptr, "xterm-256color", "UTF-8"}, "", kPcTerminal},
        {"a BBS telnet caller", {nullptr, -1, "ansi-bbs", "xterm", "UTF-8"}, nullptr, kPcTerminal},
        {"CTerm by its name", {nullptr, -1, nullptr, "syncterm", "UTF-8"}, nullptr, ctermPc},
        {"forced to xterm",
         {"xterm", 1, nullptr, "ansi-bbs", "UTF-8"},
         nullptr,
         today(k16, true, false, false)},
        {"xterm", {nullptr, -1, nullptr, "xterm", "UTF-8"}, nullptr, today(k16, true, true, true)},
        {"xterm outside UTF-8",
         {nullptr, -1, nullptr, "xterm", "ISO-8859-1"},
         nullptr,
         today(k16, false, true, true)},
        {"xterm-256color, 24-bit",
         {nullptr, -1, nullptr, "xterm-256color", "UTF-8"},
         "truecolor",
         today(k24, true, true, true)},
        {"kitty",
         {nullptr, -1, nullptr, "xterm-kitty", "UTF-8"},
         "truecolor",
         today(k24, true, true, false)},
        {"VTE",
         {nullptr, -1, nullptr, "vte-256color", "UTF-8"},
         nullptr,
         today(k256, true, true, true)},
        {"Alacritty",
         {nullptr, -1, nullptr, "alacritty", "UTF-8"},
         "truecolor",
         today(k24, true, true, true)},
        {"urxvt",
         {nullptr, -1, nullptr, "rxvt-unicode-256color", "UTF-8"},
         nullptr,
         today(k256, true, true, true)},
        {"foot", {nullptr, -1, nullptr, "foot", "UTF-8"}, nullptr, today(k16, true, true, true)},
        {"the Linux console",
         {nullptr, -1, nullptr, "linux", "UTF-8"},
         nullptr,
         today(k16, true, true, true)},
        {"WezTerm",
         {nullptr, -1, nullptr, "wezterm", "UTF-8"},
         nullptr,
         today(k16, true, true, false)},
        {"Windows Terminal by name",
         {nullptr, -1, nullptr, "ms-terminal", "UTF-8"},
         nullptr,
         today(k16, true, true, false)},
        {"screen",
         {nullptr, -1, nullptr, "screen-256color", "UTF-8"},
         "truecolor",
         today(k256, true, false, false)},
        {"tmux",
         {nullptr, -1, nullptr, "tmux-256color", "UTF-8"},
         nullptr,
         today(k256, true, false, false)},
        {"old rxvt, unseen",
         {nullptr, -1, nullptr, "rxvt", "UTF-8"},
         nullptr,
         today(k16, true, false, false)},
        {"no TERM",
         {nullptr, -1, nullptr, nullptr, "UTF-8"},
         nullptr,
         today(k16, true, false, false)},
        {"an xterm telnet caller",
         {nullptr, -1, "xterm-kitty", "ansi", "IBM437"},
         nullptr,
         today(k16, true, true, false)},
    };
    for (const auto& c : cases) {
        // As the device passes them: a telnet caller's type for TERM, in UTF-8.
        const bool telnet = c.clues.terminalType != nullptr;
        // The last row shows the effect: the type xterm-kitty stands in for TERM=ansi, so kitty's
        // background facts are expected.
        const char* term = telnet ? c.clues.terminalType : c.clues.term;
        // The codeset is read only without a telnet type, and must not be null then, as strcmp
        // would read through it. The match is exact, case included.
        const bool utf8 = telnet || std::strcmp(c.clues.codeset, "UTF-8") == 0;
        // COLORTERM is withheld for a telnet caller, since it comes from the program's own
        // environment and not from the caller's terminal.
        const TerminalCapabilities got = console::CapabilitiesFor(
            console::ChooseDialect(c.clues), term, telnet ? nullptr : c.colorTerm, utf8);
        // Compared inside EXPECT_TRUE, so a failure shows the row's name but not which member
        // differs.
        EXPECT_TRUE(got == c.capabilities) << c.name;
    }
}

}  // namespace
