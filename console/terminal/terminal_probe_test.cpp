// The start-up questions' answers, decoded as the device decodes them, and what they make of
// the capabilities guessed from the names.
#include "console/terminal/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::ColourMode;
using console::TerminalCapabilities;

// Runs the path the device takes: the names give a guess, the answer bytes go one by one through a
// real KeyDecoder, and the replies it gathered correct the guess. A change in how replies are
// decoded can therefore fail these tests too.
TerminalCapabilities Decided(const char* term, const char* colorTerm, const std::string& answers) {
    console::KeyDecoder d;
    console::StartDecoder(d, console::kDefaultEscDelayMs);
    // Only the gathered replies are read afterwards; whatever else decoding a byte yields is not
    // looked at here.
    for (char b : answers)
        console::DecodeByte(d, static_cast<uint8_t>(b));
    return console::CapabilitiesFromAnswers(console::CapabilitiesFromNames(term, colorTerm, true),
                                            d.replies);
}

TEST(TerminalProbe, AnswersDecide) {
    // The first DECRQSS answer carries index 130 back, the second the colour 1, 2, 3 with an empty
    // colour space field before it. Both colour flags may thus be set, and direct colour has to
    // win. Mode 2026 is answered with 0, unknown, so synchronized output stays off.
    const std::string xterm =
        "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?2026;0$y"
        "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    const struct {
        const char* name;
        const char* term;
        const char* colorTerm;
        std::string answers;
        ColourMode colours;
        bool synchronizedOutput;
    } cases[] = {
        {"xterm as xterm sets TERM: direct colour", "xterm", "", xterm, ColourMode::kTrueColour,
         false},
        {"direct colour whatever TERM says", "screen", "", xterm, ColourMode::kTrueColour, false},
        {"a 256-colour terminal", "xterm", "",
         "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:5:16m\x1b\\\x1b[?62c", ColourMode::kIndexed256,
         false},
        {"answers without the colours: 16, whatever COLORTERM says", "xterm-256color", "truecolor",
         "\x1bP1$r0m\x1b\\\x1bP1$r0m\x1b\\\x1b[?62c", ColourMode::kSixteen, false},
        // DCS 0 $ r: the terminal cannot report SGR, which says nothing about its colours.
        {"DECRQSS refused: TERM's 256 colours stand", "xterm-256color", "",
         "\x1bP0$r\x1b\\\x1bP0$r\x1b\\\x1b[?62c", ColourMode::kIndexed256, false},
        {"DECRQSS refused: COLORTERM's direct colour stands", "xterm", "truecolor",
         "\x1bP0$r\x1b\\\x1bP0$r\x1b\\\x1b[?62c", ColourMode::kTrueColour, false},
        {"one refused, one without colours: 16", "xterm-256color", "",
         "\x1bP0$r\x1b\\\x1bP1$r0m\x1b\\\x1b[?62c", ColourMode::kSixteen, false},
        {"tmux answers only DA1: the names stand", "tmux-256color", "", "\x1b[?1;2c",
         ColourMode::kIndexed256, false},
        {"synchronized output supported (reset)", "xterm", "", "\x1b[?2026;2$y\x1b[?62c",
         ColourMode::kSixteen, true},
        {"synchronized output on", "xterm", "", "\x1b[?2026;1$y\x1b[?62c", ColourMode::kSixteen,
         true},
        {"mode 2026 permanently reset", "xterm", "", "\x1b[?2026;4$y\x1b[?62c",
         ColourMode::kSixteen, false},
    };
    // Each row starts from a fresh decoder, so no reply carries over from one case to the next.
    for (const auto& c : cases) {
        const TerminalCapabilities caps = Decided(c.term, c.colorTerm, c.answers);
        EXPECT_EQ(caps.colours, c.colours) << c.name;
        EXPECT_EQ(caps.synchronizedOutput, c.synchronizedOutput) << c.name;
        // No answer touches utf8, so the value from the names must survive every row.
        EXPECT_TRUE(caps.utf8) << c.name;
    }
}

// DECRQM 69 (DECLRMM): xterm answers 2 (reset, there); 0 says the mode is unknown, 3 and 4 that
// it can never change.
TEST(TerminalProbe, MarginsWhereDecrqmReportsThem) {
    // The first row answers for both modes, 0 for 2026 and 2 for 69, so it passes only if the
    // decoder keeps the two apart by mode number. The last row has DA1 alone, which must leave
    // margins off.
    const struct {
        const char* answers;
        bool margins;
    } cases[] = {
        {"\x1b[?2026;0$y\x1b[?69;2$y\x1b[?64;1;2c", true},
        {"\x1b[?69;1$y\x1b[?62c", true},
        {"\x1b[?69;0$y\x1b[?62c", false},
        {"\x1b[?69;4$y\x1b[?62c", false},
        {"\x1b[?1;2c", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Decided("xterm", "", c.answers).leftRightMargins, c.margins) << c.answers;
        // No row reports mode 2026 as 1 or 2, so a true here would mean that the answer for mode
        // 69 was taken for it.
        EXPECT_FALSE(Decided("xterm", "", c.answers).synchronizedOutput) << c.answers;
    }
}

TEST(TerminalProbe, WaitFromEnvironmentText) {
    // "99999999999" does not fit an int: the value grows 9, 99, 999, 9999, then stops growing and
    // is cut to 1000. "-1" gives the default because the minus sign is not a digit.
    const struct {
        const char* text;
        int ms;
    } cases[] = {{nullptr, 100}, {"", 100},      {"250", 250},          {"0", 0},
                 {"off", 0},     {"5000", 1000}, {"99999999999", 1000}, {"fast", 100},
                 {"-1", 100}};
    // Streaming a null char pointer is undefined, so the failure message replaces it with text.
    for (const auto& c : cases)
        EXPECT_EQ(console::ProbeWaitFromText(c.text), c.ms) << (c.text ? c.text : "(null)");
}

}  // namespace
