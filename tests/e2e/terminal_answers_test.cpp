// The start-up questions end to end: the console probe in a pseudo-terminal whose other end
// answers as xterm does, answers nothing, answers late or in pieces. The colours follow the
// answers, the first frame never waits for them, and no answer ever arrives as a key.
#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <string_view>

#include "tests/e2e/pty_screen.h"

namespace {

using e2e::PtyScreen;
using e2e::StartOptions;

constexpr int kExitTimeoutMs = 30000;  // only stops a hung test
constexpr int kColourRow = 10;  // the probe's colour pairs: row 10 + background, column 1 + fg

// xterm 379's answers to the burst of questions, byte for byte.
const std::string kXtermAnswers =
    "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 q\x1b\\"
    "\x1b[?2026;0$y\x1b[?69;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

enum class Shown { kSixteen, kRgb };

// Every colour pair of the probe shows its PC colours, sent the way expected.
testing::AssertionResult ColoursShownAs(const PtyScreen& s, Shown shown) {
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const e2e::Cell cell = s.CellAt(foreground + 1, kColourRow + background);
            const bool form = shown == Shown::kRgb
                                  ? cell.foreground.index < 0 && cell.background.index < 0
                                  : cell.foreground.index >= 0 && cell.foreground.index < 16;
            if (e2e::PcColour(cell.foreground) != foreground ||
                e2e::PcColour(cell.background) != background || !form) {
                return testing::AssertionFailure()
                       << "colour " << foreground << " on " << background << " shows "
                       << e2e::PcColour(cell.foreground) << " index " << cell.foreground.index;
            }
        }
    }
    return testing::AssertionSuccess();
}

// The probe's log lines from row 21 on (row 20 says "ready").
std::string Log(const PtyScreen& s) {
    std::string out;
    for (int row = 21; row <= 25; ++row) {
        if (s.RowText(row).empty()) break;
        out += s.RowText(row) + "|";
    }
    return out;
}

StartOptions XtermOptions(e2e::TerminalAnswers answers, std::string probeMs = "",
                          std::string term = "xterm") {
    StartOptions o;
    o.environment = {{"TERM", term}, {"COLORTERM", ""}, {"QAX_PROBE_MS", probeMs}};
    o.answers = std::move(answers);
    return o;
}

TEST(TerminalAnswers, ColoursFollowTheAnswers) {
    const struct {
        const char* name;
        e2e::TerminalAnswers answers;
        std::string probeMs;
        Shown shown;
        bool synchronized;  // frames after the answers use mode 2026
        int questions;
        const char* term = "xterm";
    } cases[] = {
        {"answers as xterm: exact colours though TERM=xterm",
         {kXtermAnswers},
         "",
         Shown::kRgb,
         false,
         1},
        {"answers in pieces", {kXtermAnswers, 0, 5, 3}, "", Shown::kRgb, false, 1},
        // Pauses longer than the Esc wait inside the answers (none right after an introducer).
        {"answers in pieces 40 ms apart", {kXtermAnswers, 0, 9, 40}, "600", Shown::kRgb, false, 1},
        {"answers as libvterm does", {"", 0, 0, 5, true}, "", Shown::kRgb, false, 1},
        {"answers nothing: TERM decides", {}, "", Shown::kSixteen, false, 1},
        {"answers after the wait: TERM decides",
         {kXtermAnswers, 250},
         "",
         Shown::kSixteen,
         false,
         1},
        {"a longer wait set: the late answers count",
         {kXtermAnswers, 250},
         "600",
         Shown::kRgb,
         false,
         1},
        {"probe turned off", {kXtermAnswers}, "off", Shown::kSixteen, false, 0},
        {"reports synchronized output", {"\x1b[?2026;2$y\x1b[?62c"}, "", Shown::kSixteen, true, 1},
        // st answers DA1 only, sets no COLORTERM, and shows 24-bit colour.
        {"st by its name", {"\x1b[?6c"}, "", Shown::kRgb, false, 1, "st-256color"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen;
        ASSERT_TRUE(
            screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions(c.answers, c.probeMs, c.term)))
            << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        screen.WaitQuiet(c.probeMs == "600" ? 700 : 300);
        EXPECT_EQ(screen.Da1Questions(), c.questions);
        screen.ClearOutput();
        screen.Send("a");
        ASSERT_TRUE(screen.WaitFor([&] { return Log(screen) == "key 97|"; })) << Log(screen);
        EXPECT_TRUE(ColoursShownAs(screen, c.shown)) << screen.ScreenText();
        EXPECT_EQ(screen.Output().find("\x1b[?2026h") != std::string::npos, c.synchronized);
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code;
        EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
        EXPECT_EQ(Log(screen), "key 97|bye|") << "an answer was taken for keys";
    }
}

// Whether the blank cells (most of the probe's screen) went out as spaces in their colours, as
// they must where the terminal's erases do not fill with the background; elsewhere the clear
// leaves them to the terminal.
bool BlanksPainted(const std::string& out) {
    return std::count(out.begin(), out.end(), ' ') > 1000;
}

// A terminal that says who it is (XTVERSION) gets its family's erases whatever TERM says: tmux
// passing for xterm has its blank cells painted, xterm behind an unknown name has them left to
// its clear. One that says nothing, or says it only after the wait, keeps what TERM says.
TEST(TerminalAnswers, IdentityDecidesTheErases) {
    const struct {
        const char* name;
        const char* term;
        e2e::TerminalAnswers answers;
        bool painted;
    } cases[] = {
        {"tmux passing for xterm", "xterm-256color", {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c"}, true},
        {"xterm behind an unknown name",
         "vt220",
         {"\x1bP>|XTerm(379)\x1b\\" + kXtermAnswers},
         false},
        {"xterm's name, no identity", "xterm-256color", {"\x1b[?1;2c"}, false},
        {"an unknown name, no identity", "vt220", {"\x1b[?62c"}, true},
        {"tmux says so after the wait",
         "xterm-256color",
         {"\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c", 250},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions(c.answers, "", c.term)))
            << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        screen.WaitQuiet(c.answers.delayMs > 0 ? 400 : 100);
        EXPECT_EQ(BlanksPainted(screen.Output()), c.painted);
        screen.Send("a");
        ASSERT_TRUE(screen.WaitFor([&] { return Log(screen) == "key 97|"; })) << Log(screen);
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code;
        EXPECT_EQ(Log(screen), "key 97|bye|") << "an answer was taken for keys";
    }
}

// QAX_TERMINAL_FEATURES has the last word over the names and the answers; a name it does not
// know is passed over, with nothing on the screen.
TEST(TerminalAnswers, UserFeaturesOverNamesAndAnswers) {
    const struct {
        const char* features;
        const char* term;
        e2e::TerminalAnswers answers;
        Shown shown;
        bool synchronized, painted;
    } cases[] = {
        {"-sync", "xterm", {"\x1b[?2026;2$y\x1b[?62c"}, Shown::kSixteen, false, false},
        {"+sync", "xterm", {"\x1b[?62c"}, Shown::kSixteen, true, false},
        {"+rgb", "xterm", {}, Shown::kRgb, false, false},
        {"-rgb,-256", "xterm", {kXtermAnswers}, Shown::kSixteen, false, false},
        {"-bce", "xterm", {"\x1b[?1;2c"}, Shown::kSixteen, false, true},
        {"+bce", "vt220", {"\x1b[?62c"}, Shown::kSixteen, false, false},
        {"+blink,-nothing,rgb", "xterm", {}, Shown::kRgb, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.features);
        StartOptions options = XtermOptions(c.answers, "", c.term);
        options.environment.push_back({"QAX_TERMINAL_FEATURES", c.features});
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, options)) << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        screen.WaitQuiet(300);
        EXPECT_EQ(BlanksPainted(screen.Output()), c.painted);
        screen.Send("a");
        ASSERT_TRUE(screen.WaitFor([&] { return Log(screen) == "key 97|"; })) << Log(screen);
        EXPECT_TRUE(ColoursShownAs(screen, c.shown)) << screen.ScreenText();
        EXPECT_EQ(screen.Output().find("\x1b[?2026h") != std::string::npos, c.synchronized);
        for (std::string_view word : {"blink", "nothing", "QAX_TERMINAL_FEATURES"})
            EXPECT_EQ(screen.ScreenText().find(word), std::string::npos) << word;
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code;
    }
}

// Keys typed while the questions are out come in order; answers split across reads, and answers
// that come after the wait, are dropped whole, even into a line being read.
TEST(TerminalAnswers, KeysAroundAnswersKeptInOrder) {
    const struct {
        const char* name;
        e2e::TerminalAnswers answers;
    } cases[] = {
        // Well after the first screen's wait for answers (50 ms), so that the keys and F1 come
        // first even on a busy machine.
        {"answers after the keys", {kXtermAnswers, 150}},
        {"answers split, after the keys", {kXtermAnswers, 150, 9, 4}},
        {"answers in pieces 40 ms apart, past the wait", {kXtermAnswers, 150, 9, 40}},
        {"answers long after the wait", {kXtermAnswers, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions(c.answers)))
            << screen.Error();
        screen.Send("a\x1b[Ab");
        ASSERT_TRUE(screen.WaitFor([&] { return Log(screen) == "key 97|key 0 72|key 98|"; }))
            << Log(screen);
        screen.Send("\x1bOP");  // F1: the probe reads a line
        ASSERT_TRUE(screen.WaitForText("line?"));
        screen.WaitQuiet(900);                 // every answer has come by now
        screen.Send("xy\x1bP1$r0m\x1b\\z\r");  // an answer-like string typed into the line
        EXPECT_TRUE(screen.WaitForText("line [xyz]")) << screen.ScreenText();
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code;
    }
}

// A late answer cut by a pause just after an introducer (the first ESC, ESC P, DA1's ESC [ or
// its ESC) while the answers are still expected: its rest is awaited, and no part of it is typed.
TEST(TerminalAnswers, LateAnswerCutAfterAnIntroducerIsNoText) {
    const size_t da1 = kXtermAnswers.find("\x1b[?64");
    const struct {
        const char* name;
        size_t cutAt;
    } cases[] = {{"after the first ESC", 1},
                 {"after ESC P", 2},
                 {"after DA1's ESC", da1 + 1},
                 {"after DA1's ESC [", da1 + 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::TerminalAnswers answers{kXtermAnswers, 250};
        answers.cutAt = static_cast<int>(c.cutAt);
        answers.cutGapMs = 80;
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions(answers))) << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        screen.WaitQuiet(600);  // every piece has come by now
        screen.Send("a");
        ASSERT_TRUE(screen.WaitFor([&] { return Log(screen) == "key 97|"; })) << Log(screen);
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code;
        EXPECT_EQ(Log(screen), "key 97|bye|") << "an answer was taken for keys";
    }
}

// Alt keys as ESC and the key (xterm's mode 1036, which xterm leaves off) while the program runs,
// the user's Alt setting back on every way out; the user's setting is saved once, even when a
// resize repaints everything. The PC's blinking underline while it runs, and the shape the
// terminal said (xterm: a steady block) back on every way out.
TEST(TerminalAnswers, ModesSetAndGivenBack) {
    const struct {
        std::string_view set, givenBack;
    } modes[] = {{"\x1b[3 q", "\x1b[2 q"}, {"\x1b[?1036s\x1b[?1036h", "\x1b[?1036r"}};
    for (const std::string_view way : {"Esc", "break", "SIGTERM", "resize, then Esc"}) {
        SCOPED_TRACE(std::string(way));
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions({kXtermAnswers})))
            << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        screen.WaitQuiet(100);
        if (way == "resize, then Esc") {
            screen.Resize(100, 30);
            screen.WaitQuiet(200);
            screen.Send("\x1b");
        }
        if (way == "Esc") screen.Send("\x1b");
        if (way == "break") screen.Send("\x1c");
        if (way == "SIGTERM") screen.Signal(SIGTERM);
        screen.WaitExit(kExitTimeoutMs);
        const std::string& out = screen.Output();
        for (const auto& m : modes) {
            const size_t set = out.find(m.set);
            ASSERT_NE(set, std::string::npos) << testing::PrintToString(std::string(m.set));
            EXPECT_NE(out.find(m.givenBack, set), std::string::npos)
                << testing::PrintToString(std::string(m.givenBack));
        }
        const size_t firstSave = out.find("\x1b[?1036s");
        EXPECT_EQ(out.find("\x1b[?1036s", firstSave + 1), std::string::npos) << "saved twice";
        if (way == "resize, then Esc") {
            EXPECT_NE(out.find("\x1b[?1036h", out.find("\x1b[?1036h") + 1), std::string::npos)
                << "the resize did not repaint";
            EXPECT_NE(out.find("\x1b[3 q", out.find("\x1b[3 q") + 1), std::string::npos)
                << "the repaint did not set the cursor again";
        }
    }
}

// The cursor's shape as the terminal itself shows it: libvterm says its own (a blinking block),
// shows the PC's blinking underline while the program runs, and its own again afterwards. A
// terminal that does not say gets no shape at all, neither set nor "given back".
TEST(TerminalAnswers, CursorShapeGivenBackAsTheTerminalSaid) {
    {
        PtyScreen screen;
        const int shapeBefore = screen.CursorShape();
        const bool blinkBefore = screen.CursorBlinks();
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions({"", 0, 0, 5, true})))
            << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        EXPECT_TRUE(screen.WaitFor([&] {
            return screen.CursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE;
        })) << "no underline cursor";
        EXPECT_TRUE(screen.CursorBlinks());
        screen.Send("\x1b");
        EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
        EXPECT_EQ(screen.CursorShape(), shapeBefore);
        EXPECT_EQ(screen.CursorBlinks(), blinkBefore);
    }
    for (const char* probe : {"", "off"}) {
        SCOPED_TRACE(probe);
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, XtermOptions({}, probe)))
            << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        screen.Send("a\x1b");
        EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
        for (char shape = '0'; shape <= '6'; ++shape) {
            const std::string decscusr = std::string("\x1b[") + shape + " q";
            EXPECT_EQ(screen.Output().find(decscusr), std::string::npos)
                << testing::PrintToString(decscusr);
        }
    }
}

}  // namespace
