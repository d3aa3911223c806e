// The terminal device end to end: the console probe in a pseudo-terminal, read back through
// libvterm. Glyphs, colours and cursor as display memory says them, under several terminal
// types and locales; keys through the real decoder; resizes; and the terminal's settings as
// they were after every way out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/cp437/cp437.h"
#include "tests/e2e/dec_graphics.h"
#include "tests/e2e/process_state.h"
#include "tests/e2e/pty_screen.h"

namespace {

using e2e::PtyScreen;
using e2e::StartOptions;

constexpr int kGlyphRow = 1, kColourRow = 10;
constexpr int kExitTimeoutMs = 30000;  // only stops a hung test
// The program's own waits on its way out past a stalled terminal add up to under a second; the
// rest is room for a loaded machine and a sanitizer's exit.
constexpr int kStalledEndMs = 5000;

char32_t ExpectedGlyph(uint8_t byte, bool utf8) {
    if (utf8) return console::Cp437ToUnicode(byte);
    const console::FallbackGlyph g = console::Cp437Fallback(byte);
    return g.decGraphics ? e2e::DecToUnicode(g.character) : char32_t(g.character);
}

enum class Palette { kSixteen, kIndexed, kRgb };

struct Environment {
    const char* name;
    const char* term;
    const char* colorTerm;
    const char* locale;
    Palette palette;
    bool utf8;
};

const Environment kEnvironments[] = {
    {"xterm-256color truecolor", "xterm-256color", "truecolor", "C.UTF-8", Palette::kRgb, true},
    {"xterm-256color", "xterm-256color", "", "C.UTF-8", Palette::kIndexed, true},
    {"screen ignores truecolor", "screen", "truecolor", "C.UTF-8", Palette::kSixteen, true},
    {"linux", "linux", "", "C.UTF-8", Palette::kSixteen, true},
    {"LANG=C falls back to DEC", "xterm", "", "C", Palette::kSixteen, false},
};

// The locale goes in LANG with LC_ALL removed, as a user's shell usually has it.
StartOptions Options(const Environment& env) {
    StartOptions o;
    o.environment = {
        {"TERM", env.term}, {"COLORTERM", env.colorTerm}, {"LC_ALL", ""}, {"LANG", env.locale}};
    return o;
}

bool Start(PtyScreen& screen, const StartOptions& options = {}) {
    if (!screen.Start(CONSOLE_PROBE_PATH, {}, options)) return false;
    return screen.WaitForText("ready");
}

// The newest line of the probe's log: the cursor's row.
bool LastLineIs(PtyScreen& screen, const std::string& text) {
    return screen.WaitFor([&] { return screen.RowText(screen.Cursor().row) == text; });
}

testing::AssertionResult ShowsProbePicture(const PtyScreen& s, const Environment& env) {
    for (int glyph = 0; glyph < 256; ++glyph) {
        const int column = glyph % 32 + 1, row = kGlyphRow + glyph / 32;
        const e2e::Cell cell = s.CellAt(column, row);
        if (cell.glyph != ExpectedGlyph(static_cast<uint8_t>(glyph), env.utf8) ||
            e2e::PcColour(cell.foreground) != 7 || e2e::PcColour(cell.background) != 0) {
            return testing::AssertionFailure()
                   << "glyph " << glyph << " shows U+" << std::hex << cell.glyph << "\n"
                   << s.ScreenText();
        }
        if (cell.width != 1) return testing::AssertionFailure() << "glyph " << glyph << " wide";
    }
    for (int background = 0; background < 8; ++background) {
        for (int foreground = 0; foreground < 16; ++foreground) {
            const e2e::Cell cell = s.CellAt(foreground + 1, kColourRow + background);
            const bool palette =
                env.palette == Palette::kRgb
                    ? cell.foreground.index < 0 && cell.background.index < 0
                    : (env.palette == Palette::kIndexed) ==
                          (cell.foreground.index >= 16 && cell.background.index >= 16);
            if (cell.glyph != 'X' || e2e::PcColour(cell.foreground) != foreground ||
                e2e::PcColour(cell.background) != background || !palette || cell.bold) {
                return testing::AssertionFailure()
                       << "colour " << foreground << " on " << background << " shows "
                       << e2e::PcColour(cell.foreground) << " on " << e2e::PcColour(cell.background)
                       << " index " << cell.foreground.index;
            }
        }
    }
    return testing::AssertionSuccess();
}

TEST(ConsoleDevice, GlyphsColoursAndCursorPerTerminal) {
    for (const Environment& env : kEnvironments) {
        SCOPED_TRACE(env.name);
        PtyScreen screen;
        ASSERT_TRUE(Start(screen, Options(env))) << screen.Error() << screen.ScreenText();
        EXPECT_TRUE(ShowsProbePicture(screen, env));
        EXPECT_EQ(screen.RowText(19), "console probe: keys echo below, F1 reads a line, Esc ends");
        EXPECT_EQ(e2e::PcColour(screen.CellAt(1, 19).foreground), 14);
        EXPECT_EQ(e2e::PcColour(screen.CellAt(1, 19).background), 1);
        EXPECT_EQ(e2e::PcColour(screen.CellAt(80, 19).background), 0) << "unpainted cell";
        EXPECT_EQ(screen.Cursor().column, 6);
        EXPECT_EQ(screen.Cursor().row, 20);
        EXPECT_TRUE(screen.CursorVisible());
        EXPECT_FALSE(screen.AltScreenUsed());
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code;
        EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
        // The last screen stays, with the cursor where the program left it.
        EXPECT_EQ(screen.RowText(21), "bye");
        EXPECT_EQ(screen.Cursor().column, 4);
        EXPECT_EQ(screen.Cursor().row, 21);
        EXPECT_TRUE(ShowsProbePicture(screen, env));
    }
}

// A locale that says nothing (LANG unset: an SSH client that sent none) leaves it to the
// terminal: one glyph and a cursor report show whether it is UTF-8, within the one round of
// questions. A UTF-8 terminal (libvterm, answering itself) gets the PC's glyphs; one that took
// two columns for the glyph, or answers nothing, the look-alikes.
TEST(ConsoleDevice, SilentLocaleAsksTheTerminalForUtf8) {
    const struct {
        const char* name;
        e2e::TerminalAnswers answers;
        bool utf8;
    } cases[] = {
        {"a UTF-8 terminal answers", {.emulatorAnswers = true}, true},
        {"an 8-bit terminal answers", {.answerToDa1 = "\x1b[?1;3R\x1b[?62;22c"}, false},
        {"a terminal that answers nothing", {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Environment env{c.name, "xterm", "", "", Palette::kSixteen, c.utf8};
        StartOptions options = Options(env);
        options.answers = c.answers;
        PtyScreen screen;
        ASSERT_TRUE(Start(screen, options)) << screen.Error() << screen.ScreenText();
        // The picture as the answers have it drawn, and then no other for a while.
        screen.WaitFor([&] { return bool(ShowsProbePicture(screen, env)); }, kExitTimeoutMs);
        screen.WaitQuiet(300, kExitTimeoutMs);
        EXPECT_TRUE(ShowsProbePicture(screen, env));
        screen.Send("\x1b");
        EXPECT_TRUE(screen.WaitExit(kExitTimeoutMs).exited);
    }
}

// While running: raw as cfmakeraw makes it, with BRKINT kept (a line BREAK is our break) and
// signals from keys, flow control and the extended input functions off.
TEST(ConsoleDevice, RawModeWhileRunning) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    const termios before = screen.SettingsBeforeStart();
    const termios now = screen.TerminalSettings();
    EXPECT_EQ(now.c_iflag & BRKINT, before.c_iflag & BRKINT);  // kept as the user had it
    EXPECT_EQ(now.c_iflag & (IXON | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(now.c_oflag & OPOST, 0u);
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(now.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(now.c_cc[VMIN], 0);
    EXPECT_EQ(now.c_cc[VTIME], 0);
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
}

// Keys typed before the program set raw mode are its first keys. A shell reads one line and
// then becomes the probe, so Down is still in the terminal's unfinished input line when the
// probe takes the terminal: raw mode must not flush it.
TEST(ConsoleDevice, KeysTypedBeforeTheStartAreKept) {
    PtyScreen screen;
    ASSERT_TRUE(
        screen.Start("/bin/sh", {"/bin/sh", "-c", "read -r go; exec \"$0\"", CONSOLE_PROBE_PATH}))
        << screen.Error();
    screen.Send("go\n\x1b[B");
    ASSERT_TRUE(screen.WaitForText("ready")) << screen.ScreenText();
    EXPECT_TRUE(LastLineIs(screen, "key 0 80")) << screen.ScreenText();
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
}

struct KeyCase {
    const char* name;
    std::string_view bytes;
    const char* echo;  // the probe's last line for it
};

const KeyCase kKeys[] = {
    {"Up, CSI", "\x1b[A", "key 0 72"},
    {"Down, SS3", "\x1bOB", "key 0 80"},
    {"Home, VT220", "\x1b[1~", "key 0 71"},
    {"PgDn", "\x1b[6~", "key 0 81"},
    {"Ctrl-Left", "\x1b[1;5D", "key 0 115"},
    {"F12", "\x1b[24~", "key 0 134"},
    {"Alt-x", "\x1bx", "key 0 45"},
    {"letter", "a", "key 97"},
    {"Ctrl-J from a terminal", "\n", "key 10"},
    {"e acute in UTF-8", "\xc3\xa9", "key 130"},
    {"Ctrl-C is a key", "\x03", "key 3"},
    {"Ctrl-Z is a key", "\x1a", "key 26"},
    {"Ctrl-S is a key", "\x13", "key 19"},
    {"Enter", "\r", "key 13"},
    {"Backspace", "\x7f", "key 8"},
    {"Ctrl-Space", std::string_view("\0", 1), "key 0 3"},
    {"unknown sequence dropped, then b", "\x1b[99~b", "key 98"},
    {"Alt-] (ESC ] and silence)", "\x1b]", "key 0 27"},
    {"a key right after Alt-] is kept", "e", "key 101"},
    {"DCS string dropped, then c", "\x1bP1$r0m\x1b\\c", "key 99"},
    {"X10 mouse report dropped, then d", "\x1b[M !!d", "key 100"},
    {"X10 mouse report with UTF-8 coordinates dropped, then e",
     "\x1b[M \xc4\x80\xc3\xa9"
     "e",
     "key 101"},
    {"8-bit CSI Up",
     "\x9b"
     "A",
     "key 0 72"},
    {"8-bit CSI in UTF-8, Down",
     "\xc2\x9b"
     "B",
     "key 0 80"},
    {"8-bit OSC dropped, then f",
     "\x9d"
     "0;t\x9c"
     "f",
     "key 102"},
    {"ESC ESC \\ ends a string, then g", "\x1b]0;t\x1b\x1b\\g", "key 103"},
};

TEST(ConsoleDevice, KeysThroughTheDecoder) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    for (const KeyCase& k : kKeys) {
        screen.Send(k.bytes);
        EXPECT_TRUE(LastLineIs(screen, k.echo)) << k.name << "\n" << screen.ScreenText();
    }
    screen.Send("\x1b");
    const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
    EXPECT_TRUE(status.exited && status.code == 0);
}

// From a terminal CR LF (newline mode) is one Enter, CR NUL is Enter and the null key, a lone
// LF is Ctrl-J, and a CR with its LF only after a pause is Enter and Ctrl-J. Each ending sits
// between the key a and a letter of its own, so that a key too many or too few shows in the lines
// between.
TEST(ConsoleDevice, LineEndsFromATerminal) {
    const struct {
        const char* name;
        std::string ending;
        bool lfLater;  // the LF is typed once the probe has shown the CR
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF", "\r\n", false, {"key 13"}},
        {"CR NUL", std::string("\r\0", 2), false, {"key 13", "key 0 3"}},
        {"lone CR", "\r", false, {"key 13"}},
        {"lone LF", "\n", false, {"key 10"}},
        {"CR, and LF later", "\r", true, {"key 13", "key 10"}},
    };
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    char closing = 'A';
    for (const auto& c : cases) {
        ++closing;
        const std::string closingLine = "key " + std::to_string(closing);
        screen.Send("a" + c.ending);
        if (c.lfLater) {
            ASSERT_TRUE(LastLineIs(screen, "key 13")) << c.name << "\n" << screen.ScreenText();
            // The typist's pause: long enough that even a loaded machine's program is waiting
            // for the LF, not still sending the CR's frame, when it comes.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            screen.Send("\n");
        }
        screen.Send(std::string(1, closing));
        ASSERT_TRUE(LastLineIs(screen, closingLine)) << c.name << "\n" << screen.ScreenText();
        const int last = screen.Cursor().row;
        std::vector<std::string> between;
        for (int row = last - static_cast<int>(c.lines.size()); row < last; ++row)
            between.push_back(screen.RowText(row));
        EXPECT_EQ(between, c.lines) << c.name << "\n" << screen.ScreenText();
        EXPECT_EQ(screen.RowText(last - static_cast<int>(c.lines.size()) - 1), "key 97")
            << c.name << "\n"
            << screen.ScreenText();
    }
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
}

TEST(ConsoleDevice, BeepGoesOutAsBel) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    const int before = screen.Bells();
    screen.Send("\x07");  // the probe writes a BEL byte for Ctrl-G
    ASSERT_TRUE(LastLineIs(screen, "key 7"));
    EXPECT_EQ(screen.Bells(), before + 1);
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
}

TEST(ConsoleDevice, ReadsAnEditedLine) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    screen.Send("\x1bOP");
    ASSERT_TRUE(LastLineIs(screen, "line?")) << screen.ScreenText();
    screen.Send("hello wor\x7f\x7fmz\r");
    EXPECT_TRUE(LastLineIs(screen, "line [hello wmz]")) << screen.ScreenText();
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
}

TEST(ConsoleDevice, SmallerTerminalSaysSoAndRepaintsWhenItFits) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    screen.Resize(80, 24);
    EXPECT_TRUE(screen.WaitForText("needs 80x25, now 80x24")) << screen.ScreenText();
    screen.Send("q");  // keys still work while it is too small
    screen.Resize(100, 30);
    EXPECT_TRUE(LastLineIs(screen, "key 113")) << screen.ScreenText();
    EXPECT_TRUE(ShowsProbePicture(screen, kEnvironments[1]));
    EXPECT_FALSE(screen.ScreenContains("needs 80x25"));
    screen.Resize(60, 20);
    EXPECT_TRUE(screen.WaitForText("needs 80x25, now 60x20"));
    screen.Send("\x1c");  // and the break
    const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
    EXPECT_TRUE(status.exited && status.code == 255) << status.code;
    EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
}

// Every way out by break ends with 255 and "^C" on the screen, and puts the terminal back.
TEST(ConsoleDevice, BreakAndSignalsEndWith255AndRestore) {
    const struct {
        const char* name;
        int signal;  // 0: Ctrl-\ typed
    } cases[] = {{"Ctrl-\\", 0}, {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGQUIT", SIGQUIT}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen;
        ASSERT_TRUE(Start(screen)) << screen.Error();
        screen.Send("a");
        ASSERT_TRUE(LastLineIs(screen, "key 97"));
        if (c.signal == 0) {
            screen.Send("\x1c");
        } else {
            screen.Signal(c.signal);
        }
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 255) << status.code << " " << status.signal;
        EXPECT_TRUE(screen.ScreenContains("^C")) << screen.ScreenText();
        EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
        EXPECT_TRUE(screen.CursorVisible());
    }
}

TEST(ConsoleDevice, CrashSignalRestoresAndStillCrashes) {
    for (int signal : {SIGSEGV, SIGABRT}) {
        PtyScreen screen;
        ASSERT_TRUE(Start(screen)) << screen.Error();
        screen.Signal(signal);
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.signalled && status.signal == signal) << status.code;
        EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()))
            << "signal " << signal;
        EXPECT_TRUE(screen.CursorVisible());
    }
}

// Every other signal whose default action ends the program, caught: the terminal is put back
// first, then the signal has its own effect (it ends the program as that signal).
TEST(ConsoleDevice, EveryEndingSignalRestoresTheTerminalFirst) {
    const int signals[] = {SIGXCPU,   SIGXFSZ, SIGSYS, SIGTRAP, SIGUSR1,   SIGUSR2,  SIGALRM,
                           SIGVTALRM, SIGPROF, SIGPWR, SIGIO,   SIGSTKFLT, SIGRTMIN, SIGRTMAX};
    StartOptions options;
    options.answers.answerToDa1 = "\x1bP1$r2 q\x1b\\\x1b[?1;2c";  // xterm's steady block
    for (int signal : signals) {
        SCOPED_TRACE(strsignal(signal));
        PtyScreen screen;
        ASSERT_TRUE(Start(screen, options)) << screen.Error();
        ASSERT_TRUE(screen.WaitFor(
            [&] { return screen.CursorShape() == VTERM_PROP_CURSORSHAPE_UNDERLINE; }));
        screen.ClearOutput();
        screen.Signal(signal);
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.signalled && status.signal == signal) << status.code;
        EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
        EXPECT_NE(screen.Output().find("\x1b[?7h"), std::string::npos) << "autowrap left off";
        EXPECT_NE(screen.Output().find("\x1b[2 q"), std::string::npos) << "cursor shape kept";
        EXPECT_TRUE(screen.CursorVisible());
    }
}

// A signal the program's parent ignored stays ignored (as nohup makes SIGHUP).
TEST(ConsoleDevice, SignalIgnoredAtStartStaysIgnored) {
    PtyScreen screen;
    ASSERT_TRUE(
        screen.Start("/bin/sh", {"/bin/sh", "-c", "trap '' USR1; exec \"$0\"", CONSOLE_PROBE_PATH}))
        << screen.Error();
    ASSERT_TRUE(screen.WaitForText("ready"));
    screen.Signal(SIGUSR1);
    screen.Send("a");
    EXPECT_TRUE(LastLineIs(screen, "key 97")) << screen.ScreenText();
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
}

// Once the program has ended, the terminal reads what was left and the shell writes its prompt
// and a long line: the prompt whole where the cursor stands, the line wrapped (autowrap back on),
// the modes given back after the last CAN that ended whatever sequence a cut frame left open.
testing::AssertionResult SaneWhenReadAgain(PtyScreen& screen) {
    screen.WaitQuiet(100);
    const std::string& out = screen.Output();
    const size_t cancel = out.rfind('\x18');
    const std::string tail = out.substr(cancel == std::string::npos ? 0 : cancel);
    for (const char* reset : {"\x1b[0m", "\x1b[?7h", "\x1b[?1036r", "\x1b[?25h"}) {
        if (tail.find(reset) == std::string::npos) {
            return testing::AssertionFailure()
                   << "not given back: " << testing::PrintToString(std::string(reset)) << " in "
                   << testing::PrintToString(tail);
        }
    }
    const int width = screen.Columns();
    screen.ShellWrites("\r\n$ " + std::string(width, 'w'));
    const int row = screen.Cursor().row;
    const std::string prompt = "$ " + std::string(width - 2, 'w');
    if (screen.RowText(row - 1) != prompt || screen.RowText(row) != "ww") {
        return testing::AssertionFailure() << "the prompt and its line show as\n"
                                           << screen.ScreenText();
    }
    return testing::AssertionSuccess();
}

// The terminal stops reading (a storm of resizes fills the pty with repaints nobody reads): one
// break, signalled or typed, still ends the program within a second with 255, and a crash still
// crashes; the settings come back either way, and the terminal is sane when it reads again.
// Whether the start-up questions were answered or never asked changes nothing.
TEST(ConsoleDevice, BreakOnAStalledTerminalEndsWithinASecond) {
    const struct {
        const char* name;
        int signal;  // 0: the break key typed
        int times;
        bool crash;
        bool answered;  // the terminal answered the start-up questions, else none were asked
    } cases[] = {
        {"SIGTERM", SIGTERM, 1, false, false},
        {"SIGTERM, questions answered", SIGTERM, 1, false, true},
        {"SIGINT", SIGINT, 1, false, false},
        {"SIGHUP", SIGHUP, 1, false, false},
        {"SIGQUIT", SIGQUIT, 1, false, false},
        {"break key", 0, 1, false, false},
        {"break key, questions answered", 0, 1, false, true},
        {"SIGTERM twice", SIGTERM, 2, false, false},
        {"SIGINT four times", SIGINT, 4, false, false},
        {"SIGSEGV", SIGSEGV, 1, true, false},
        {"SIGABRT", SIGABRT, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen;
        StartOptions options;
        if (c.answered) {
            options.answers.answerToDa1 = "\x1b[?64;1;2c";
        } else {
            options.environment = {{"QAX_PROBE_MS", "0"}};
        }
        ASSERT_TRUE(Start(screen, options)) << screen.Error();
        screen.WaitQuiet(150);
        for (int i = 0; i < 200; ++i) {
            screen.Resize(i % 2 ? 100 : 80, i % 2 ? 30 : 25);
            usleep(2000);
        }
        // The pty's master holds 4095 bytes; the rest of the repaints wait in the kernel.
        ASSERT_TRUE(e2e::WaitUntil([&] { return screen.UnreadBytes() >= 4000; }, kExitTimeoutMs))
            << "the terminal never filled up";
        for (int i = 0; i < c.times; ++i) {
            if (c.signal == 0) {
                screen.Send("\x1c");
            } else {
                screen.Signal(c.signal);
            }
        }
        const e2e::ExitStatus status = screen.WaitExitWithoutReading(kStalledEndMs);
        ASSERT_FALSE(status.timedOut) << "still running " << kStalledEndMs << " ms after the break";
        if (c.crash) {
            EXPECT_TRUE(status.signalled && status.signal == c.signal) << status.code;
        } else {
            EXPECT_TRUE(status.exited && status.code == 255) << status.code << " " << status.signal;
        }
        EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
        EXPECT_TRUE(SaneWhenReadAgain(screen));
    }
}

// Under nohup SIGHUP is ignored, for a background job SIGINT: ignored they stay, and the
// program goes on to its normal end. (nohup itself would send the screen to nohup.out.)
TEST(ConsoleDevice, BreakSignalIgnoredAtStartStaysIgnored) {
    const struct {
        const char* name;
        std::vector<std::string> argv;
        int signal;
    } cases[] = {
        {"SIGHUP ignored, as nohup does",
         {"/bin/sh", "-c", "trap '' HUP; exec \"$0\"", CONSOLE_PROBE_PATH},
         SIGHUP},
        {"SIGINT ignored",
         {"/bin/sh", "-c", "trap '' INT; exec \"$0\"", CONSOLE_PROBE_PATH},
         SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PtyScreen screen;
        ASSERT_TRUE(screen.Start(c.argv[0], c.argv)) << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready")) << screen.ScreenText();
        screen.Signal(c.signal);
        screen.Send("a");
        EXPECT_TRUE(LastLineIs(screen, "key 97")) << screen.ScreenText();
        screen.Send("\x1b");
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 0) << status.code << " " << status.signal;
    }
}

// A stop from outside (Ctrl-Z is a key, so only kill -TSTP) gives the terminal back first; on
// continue the program takes raw mode again and repaints everything. (Under the harness the
// program leads its own session, so the kernel does not really stop it; the steps are the same.)
TEST(ConsoleDevice, StopAndContinue) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    screen.ClearOutput();
    screen.Signal(SIGTSTP);
    EXPECT_TRUE(screen.WaitFor([&] {
        return screen.Output().find("\x1b[?7h") != std::string::npos;
    })) << "the terminal was not put back before stopping";
    screen.Signal(SIGCONT);
    screen.Send("a");
    EXPECT_TRUE(LastLineIs(screen, "key 97")) << screen.ScreenText();
    const size_t restored = screen.Output().find("\x1b[?7h");
    EXPECT_NE(screen.Output().find("\x1b[2J", restored), std::string::npos)
        << "no repaint on continue";
    EXPECT_EQ(screen.TerminalSettings().c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_TRUE(ShowsProbePicture(screen, kEnvironments[1]));
    // SIGSTOP cannot be caught; the continue alone brings the repaint.
    screen.ClearOutput();
    screen.Signal(SIGSTOP);
    screen.Signal(SIGCONT);
    screen.Send("b");
    EXPECT_TRUE(LastLineIs(screen, "key 98")) << screen.ScreenText();
    EXPECT_NE(screen.Output().find("\x1b[2J"), std::string::npos) << "no repaint on SIGCONT";
    screen.Send("\x1b");
    EXPECT_EQ(screen.WaitExit(kExitTimeoutMs).code, 0);
    EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
}

TEST(ConsoleDevice, HangupEndsTheProgram) {
    PtyScreen screen;
    ASSERT_TRUE(Start(screen)) << screen.Error();
    screen.HangUp();
    const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
    EXPECT_TRUE(status.exited && status.code == 255) << status.code << " " << status.signal;
}

TEST(ConsoleDevice, KeysFromAPipeThenEndAsBreak) {
    PtyScreen screen;
    StartOptions options;
    options.stdinMode = e2e::StdinMode::Pipe;
    ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, options)) << screen.Error();
    screen.SendStdin("a\x1b[Ab\r\n");
    screen.CloseStdin();
    const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
    EXPECT_TRUE(status.exited && status.code == 255) << status.code;
    EXPECT_EQ(screen.RowText(21), "key 97");
    EXPECT_EQ(screen.RowText(22), "key 0 72");
    EXPECT_EQ(screen.RowText(23), "key 98");
    // CR LF was one Enter; the break's "^C" goes where the cursor stood.
    EXPECT_EQ(screen.RowText(24), "key 13^C") << screen.ScreenText();
    EXPECT_EQ(screen.RowText(25), "");
    EXPECT_TRUE(e2e::SameSettings(screen.TerminalSettings(), screen.SettingsBeforeStart()));
}

// More piped keys than the key queue holds: none is dropped. Two 100-character lines, then Esc.
TEST(ConsoleDevice, LongPipedInputLosesNoKey) {
    PtyScreen screen;
    StartOptions options;
    options.stdinMode = e2e::StdinMode::Pipe;
    ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, options)) << screen.Error();
    screen.SendStdin("\x1bOP" + std::string(100, 'x') + "\r\x1bOP" + std::string(100, 'y') +
                     "\r\x1b");
    screen.CloseStdin();
    const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
    EXPECT_TRUE(status.exited && status.code == 0) << status.code;
    // "line [" and 100 characters and "]" wrap at column 80.
    EXPECT_EQ(screen.RowText(23), "line [" + std::string(74, 'y')) << screen.ScreenText();
    EXPECT_EQ(screen.RowText(24), std::string(26, 'y') + "]");
    EXPECT_EQ(screen.RowText(25), "bye");
}

TEST(ConsoleDevice, ClosedStdinEndsAtOnce) {
    for (auto mode : {e2e::StdinMode::Closed, e2e::StdinMode::File}) {
        PtyScreen screen;
        StartOptions options;
        options.stdinMode = mode;
        options.stdinFile = "/dev/null";
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, options)) << screen.Error();
        const e2e::ExitStatus status = screen.WaitExit(kExitTimeoutMs);
        EXPECT_TRUE(status.exited && status.code == 255) << status.code;
        EXPECT_TRUE(screen.ScreenContains("^C"));
    }
}

// Output to a file and keys from a pipe, no terminal at all: the frames still go out, drawn for
// 80x25, and an emulator of that size shows the probe's screen from them.
TEST(ConsoleDevice, OutputToAFileIsDrawnFor80x25) {
    char outPath[] = "/tmp/console_e2e_outXXXXXX";
    const int out = mkstemp(outPath);
    ASSERT_GE(out, 0);
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(keys[0], STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        close(keys[1]);
        setenv("LC_ALL", "C.UTF-8", 1);
        setenv("TERM", "xterm-256color", 1);
        execl(CONSOLE_PROBE_PATH, CONSOLE_PROBE_PATH, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(keys[0]);
    const std::string_view typed = "a\x1b[A\x1b";
    ASSERT_EQ(write(keys[1], typed.data(), typed.size()), ssize_t(typed.size()));
    close(keys[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::string bytes;
    char buffer[4096];
    for (ssize_t n; (n = pread(out, buffer, sizeof buffer, off_t(bytes.size()))) > 0;) {
        bytes.append(buffer, size_t(n));
    }
    close(out);
    unlink(outPath);

    VTerm* vt = vterm_new(25, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* vs = vterm_obtain_screen(vt);
    vterm_screen_reset(vs, 1);
    vterm_input_write(vt, bytes.data(), bytes.size());
    const auto row = [&](int row1) {
        std::string text;
        for (int c = 0; c < 80; ++c) {
            VTermScreenCell cell;
            vterm_screen_get_cell(vs, VTermPos{row1 - 1, c}, &cell);
            text += cell.chars[0] == 0 ? ' ' : char(cell.chars[0] < 0x80 ? cell.chars[0] : '?');
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    EXPECT_EQ(row(21), "key 97");
    EXPECT_EQ(row(22), "key 0 72");
    EXPECT_EQ(row(23), "bye");
    VTermScreenCell smiley;
    vterm_screen_get_cell(vs, VTermPos{0, 1}, &smiley);
    EXPECT_EQ(smiley.chars[0], 0x263Au);
    vterm_free(vt);
}

}  // namespace
