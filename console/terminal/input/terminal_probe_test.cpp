// The start-up questions' answers, framed by the key decoder as the device frames them and read
// by the probe: what each tells, and what they make of the capabilities guessed from the names.
#include "console/terminal/input/terminal_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/terminal/input/key_decoder.h"

namespace {

using console::ColourMode;
using console::TerminalCapabilities;
using console::input::TerminalReplies;

// The answers in reads with a pause of pauseMs between them, every finished one recorded.
TerminalReplies Replies(const std::vector<std::string>& reads, int pauseMs = 0) {
    console::input::KeyDecoder d;
    console::input::StartDecoder(d, console::input::kDefaultEscDelayMs);
    TerminalReplies replies = console::input::kNoReplies;
    int keys = 0;
    for (const std::string& read : reads) {
        keys += console::input::DecodeSilence(d, pauseMs).keyCount;
        for (char b : read) {
            const console::input::DecodeEvent e =
                console::input::DecodeByte(d, static_cast<uint8_t>(b));
            keys += e.keyCount;
            if (e.kind == console::input::DecodeEventKind::kAnswer) {
                console::input::RecordAnswer(replies, e.answer);
            }
        }
    }
    EXPECT_EQ(keys, 0) << "an answer was taken for keys";
    return replies;
}

TerminalCapabilities Decided(const char* term, const char* colorTerm, const std::string& answers) {
    return console::input::CapabilitiesFromAnswers(
        console::CapabilitiesFor({console::OutputDialect::kXterm, false}, term, colorTerm, true),
        Replies({answers}));
}

TEST(TerminalProbe, AnswersDecide) {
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
        {"the cursor's shape said", "xterm", "", "\x1bP1$r2 q\x1b\\\x1b[?62c", ColourMode::kSixteen,
         false},
    };
    for (const auto& c : cases) {
        const TerminalCapabilities caps = Decided(c.term, c.colorTerm, c.answers);
        EXPECT_EQ(caps.colours, c.colours) << c.name;
        EXPECT_EQ(caps.synchronizedOutput, c.synchronizedOutput) << c.name;
        EXPECT_TRUE(caps.utf8) << c.name;
        // The PC's shape only where the terminal said its own, to give back.
        EXPECT_EQ(caps.cursorShape, c.answers.find(" q") != std::string::npos) << c.name;
    }
}

// What each answer told: colours carried back, the cursor's shape, the synchronized-output mode,
// DA1 seen.
TEST(TerminalProbe, AnswersAreRecorded) {
    const std::string xterm =
        "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 q\x1b\\"
        "\x1b[?2026;0$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    const struct {
        const char* name;
        std::string input;
        int sgrReplies;
        bool indexed, direct;
        int cursorShape, synchronizedOutput, deviceAttributes;
    } cases[] = {
        {"xterm", xterm, 2, true, true, 2, 0, 1},
        {"libvterm",
         "\x1bP1$r38:5:130m\x1b\\\x1bP1$r38:2:1:2:3m\x1b\\\x1bP1$r1 q\x1b\\"
         "\x1b[?2026;0$y\x1b[?1;2c",
         2, true, true, 1, 0, 1},
        {"semicolon form", "\x1bP1$r0;38;2;1;2;3m\x1b\\", 1, false, true, -1, -1, 0},
        {"colour space given", "\x1bP1$r38:2:0:1:2:3m\x1b\\", 1, false, true, -1, -1, 0},
        {"colour reduced to an index", "\x1bP1$r0;38;5;16m\x1b\\", 1, false, false, -1, -1, 0},
        {"other colour", "\x1bP1$r0;38:2::1:2:4m\x1b\\", 1, false, false, -1, -1, 0},
        {"invalid request: no evidence", "\x1bP0$r\x1b\\", 0, false, false, -1, -1, 0},
        {"a steady bar", "\x1bP1$r6 q\x1b\\", 0, false, false, 6, -1, 0},
        {"no such shape", "\x1bP1$r9 q\x1b\\", 0, false, false, -1, -1, 0},
        {"8-bit DCS and ST",
         "\x90"
         "1$r4 q\x9c",
         0, false, false, 4, -1, 0},
        {"tmux: DA1 only", "\x1b[?1;2c", 0, false, false, -1, -1, 1},
        {"synchronized output supported", "\x1b[?2026;2$y", 0, false, false, -1, 2, 0},
        {"other mode's answer", "\x1b[?2004;1$y", 0, false, false, -1, -1, 0},
        {"an APC is no answer", "\x1b_1$r38:2:1:2:3m\x1b\\", 0, false, false, -1, -1, 0},
    };
    for (const auto& c : cases) {
        const TerminalReplies r = Replies({c.input});
        EXPECT_EQ(r.sgrReplies, c.sgrReplies) << c.name;
        EXPECT_EQ(r.indexedColourShown, c.indexed) << c.name;
        EXPECT_EQ(r.directColourShown, c.direct) << c.name;
        EXPECT_EQ(r.cursorShape, c.cursorShape) << c.name;
        EXPECT_EQ(r.synchronizedOutput, c.synchronizedOutput) << c.name;
        EXPECT_EQ(r.deviceAttributes, c.deviceAttributes) << c.name;
    }
}

// An answer that paused on its way still counts as an answer.
TEST(TerminalProbe, AnswerCutByAPauseIsRecorded) {
    const TerminalReplies r =
        Replies({"\x1bP1$r", "0;38:2::1:2:3m\x1b\\\x1b[?64;", "1;2c\x1bP1$r", "2 q\x1b\\"}, 40);
    EXPECT_TRUE(r.directColourShown);
    EXPECT_EQ(r.deviceAttributes, 1);
    EXPECT_EQ(r.cursorShape, 2);
}

// XTVERSION's answer names the family, whose fills then stand whatever TERM said; an answer cut
// by a pause counts as well, and a name no family has leaves the names' guesses.
TEST(TerminalProbe, IdentityAnswerFindsTheFamily) {
    const struct {
        const char* name;
        const char* term;
        std::vector<std::string> reads;
        const char* family;
        bool erase, scroll;
    } cases[] = {
        {"tmux passing for xterm",
         "xterm-256color",
         {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c"},
         "tmux",
         false,
         false},
        {"xterm behind an unknown name",
         "vt220",
         {"\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c"},
         "xterm",
         true,
         true},
        {"cut by a pause",
         "vt220",
         {"\x1bP>|XTe", "rm(379)\x1b", "\\\x1b[?64;1c"},
         "xterm",
         true,
         true},
        {"8-bit DCS and ST", "vt220", {"\x90>|XTerm(379)\x9c\x1b[?64;1c"}, "xterm", true, true},
        {"a name no family has",
         "xterm",
         {"\x1bP>|SomeTerm 1.0\x1b\\\x1b[?62c"},
         "(none)",
         true,
         true},
        {"no answer", "vt220", {"\x1b[?62c"}, "(none)", false, false},
    };
    for (const auto& c : cases) {
        const TerminalReplies r = Replies(c.reads, 40);
        EXPECT_EQ(r.family != nullptr ? std::string(r.family->name) : "(none)", c.family) << c.name;
        EXPECT_EQ(r.deviceAttributes, 1) << c.name;
        const TerminalCapabilities caps = console::input::CapabilitiesFromAnswers(
            console::CapabilitiesFor({console::OutputDialect::kXterm, false}, c.term, "", true), r);
        EXPECT_EQ(caps.backgroundErase, c.erase) << c.name;
        EXPECT_EQ(caps.backgroundScroll, c.scroll) << c.name;
    }
}

// What the device sends: every question once, DA1 last; the glyph's only in the burst for a
// silent locale.
TEST(TerminalProbe, OneBurstWithDa1Last) {
    for (bool glyph : {false, true}) {
        const std::string burst(glyph ? console::input::kProbeBurstWithGlyph.View()
                                      : console::input::kProbeBurst.View());
        EXPECT_TRUE(burst.ends_with("\x1b[c")) << testing::PrintToString(burst);
        for (const console::input::ProbeQuestion& q : console::input::kProbeQuestions) {
            const bool asked = q.meaning != console::input::AnswerMeaning::kGlyphColumn || glyph;
            EXPECT_EQ(burst.find(q.asks) != std::string::npos, asked)
                << testing::PrintToString(std::string(q.asks));
        }
        EXPECT_NE(burst.find("\x1bP$q q\x1b\\"), std::string::npos) << "the cursor shape not asked";
    }
}

// Where the locale said nothing, the glyph's column decides UTF-8: one column (the cursor at 2)
// is UTF-8, two (an 8-bit terminal shows both bytes) is not; no answer keeps the locale's word.
TEST(TerminalProbe, GlyphColumnDecidesUtf8) {
    const struct {
        const char* answers;
        bool utf8;
    } cases[] = {
        {"\x1b[?5;2R\x1b[?62;22c", true},
        {"\x1b[?5;2;1R\x1b[?64;1c", true},  // with the page, as VT420 and xterm give it
        {"\x1b[?5;3R\x1b[?62;22c", false},
        {"\x1b[?62;22c", false},  // no report: the look-alikes stay
    };
    for (const auto& c : cases) {
        const TerminalCapabilities guessed =
            console::CapabilitiesFor({console::OutputDialect::kXterm, false}, "xterm", "", false);
        const TerminalCapabilities decided =
            console::input::CapabilitiesFromAnswers(guessed, Replies({c.answers}));
        EXPECT_EQ(decided.utf8, c.utf8) << testing::PrintToString(std::string(c.answers));
    }
}

// DECRQM 69 (DECLRMM): xterm answers 2 (reset, there); 0 says the mode is unknown, 3 and 4 that
// it can never change.
TEST(TerminalProbe, MarginsWhereDecrqmReportsThem) {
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
        const TerminalCapabilities caps = Decided("xterm", "", c.answers);
        EXPECT_EQ(caps.leftRightMargins, c.margins) << c.answers;
        EXPECT_FALSE(caps.synchronizedOutput) << c.answers;
    }
}

TEST(TerminalProbe, WaitFromEnvironmentText) {
    const struct {
        const char* text;
        int ms;
    } cases[] = {{nullptr, 100}, {"", 100},      {"250", 250},          {"0", 0},
                 {"off", 0},     {"5000", 1000}, {"99999999999", 1000}, {"fast", 100},
                 {"-1", 100}};
    for (const auto& c : cases)
        EXPECT_EQ(console::input::ProbeWaitFromText(c.text), c.ms) << (c.text ? c.text : "(null)");
}

// A terminal that answers nothing keeps what its name says: terminfo's -direct entries are the
// direct-colour ones (a telnet caller reporting xterm-direct), except under screen.
TEST(TerminalProbe, DirectNamesWithoutAnswers) {
    const struct {
        const char* term;
        console::ColourMode colours;
    } cases[] = {
        {"xterm-direct", console::ColourMode::kTrueColour},
        {"kitty-direct", console::ColourMode::kTrueColour},
        {"screen-direct", console::ColourMode::kSixteen},
        {"xterm-256color", console::ColourMode::kIndexed256},
        {"xterm", console::ColourMode::kSixteen},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decided(c.term, nullptr, "").colours, c.colours) << c.term;
}

}  // namespace
