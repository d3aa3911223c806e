// The harness itself, against /bin/sh: a broken harness would make every end-to-end test lie.
#include "tests/e2e/pty_screen.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace {

using e2e::PtyScreen;
using e2e::StartOptions;
using e2e::StdinMode;

// The script travels as a single argument after -c, so the C++ side needs no shell quoting.
// Doubled backslashes in the scripts below keep escapes such as \033 as text until the shell's
// printf turns them into bytes.
bool StartShell(PtyScreen& pty, const std::string& script, const StartOptions& options = {}) {
    return pty.Start("/bin/sh", {"sh", "-c", script}, options);
}

TEST(PtyScreen, ReadsGlyphsColoursAndCursorAsTheTerminalShowsThem) {
    PtyScreen pty;
    // Each letter uses another colour form: plain SGR, palette index, then RGB. SGR 93 replaces
    // only the foreground, so the fourth glyph keeps the RGB background of W. The octal bytes are
    // UTF-8 for U+2500, and the last sequence names row 5 before column 10.
    ASSERT_TRUE(StartShell(pty,
                           "printf '\\033[31;44mR\\033[38;5;19;48;5;130mB"
                           "\\033[38;2;170;85;0;48;2;85;255;255mW\\033[93m\\342\\224\\200"
                           "\\033[0m\\033[5;10H'"));
    const e2e::ExitStatus status = pty.WaitExit();
    ASSERT_TRUE(status.exited) << pty.ScreenText();
    EXPECT_EQ(status.code, 0);
    struct Expected {
        int column;
        uint32_t glyph;
        int foreground, background;
    };
    // PC numbering swaps red and blue against ANSI: SGR 31 is ANSI 1 and reads as PC 4, while SGR
    // 44 is ANSI 4 and reads as PC 1.
    constexpr Expected kCells[] = {
        {1, U'R', 4, 1}, {2, U'B', 1, 6}, {3, U'W', 6, 11}, {4, U'─', 14, 11}};
    for (const Expected& e : kCells) {
        EXPECT_EQ(pty.GlyphAt(e.column, 1), e.glyph) << e.column;
        EXPECT_EQ(pty.PcForegroundAt(e.column, 1), e.foreground) << e.column;
        EXPECT_EQ(pty.PcBackgroundAt(e.column, 1), e.background) << e.column;
    }
    EXPECT_EQ(pty.CellAt(1, 1).foreground.index, 1);
    EXPECT_EQ(pty.CellAt(3, 1).foreground.index, -1);
    EXPECT_TRUE(pty.CellAt(3, 1).foreground.rgb == (e2e::Rgb{0xAA, 0x55, 0x00}));
    // Column 5 was never written.
    EXPECT_EQ(pty.PcForegroundAt(5, 1), -1);  // after SGR 0: the default colour
    EXPECT_EQ(pty.RowText(1), "RBW─");
    EXPECT_EQ(pty.Cursor().column, 10);
    EXPECT_EQ(pty.Cursor().row, 5);
    EXPECT_NE(pty.Output().find("\033[38;5;19;48;5;130mB"), std::string::npos);
}

TEST(PtyScreen, PcColourMapsEveryModeBackToTheSameColour) {
    // ANSI index for each PC colour: bit 0 and bit 2 change places, so PC 1 becomes 4 and PC 3
    // becomes 6.
    constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    // Palette entries above 15 that lie close to each VGA colour. For PC 6, 130 is 16 + 3*36 + 1*6
    // + 0 in the colour cube, a brown near AA5500.
    constexpr int kXterm256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                   240, 63, 83, 87, 203, 207, 227, 231};
    for (int pc = 0; pc < 16; ++pc) {
        // The bright half keeps the same order 8 higher: PC 12 gives kAnsi[4] + 8 = 9.
        const int ansi = kAnsi[pc % 8] + (pc >= 8 ? 8 : 0);
        // The RGB part is left at zero, so the right answer can come only from the index.
        EXPECT_EQ(e2e::PcColour({false, ansi, {}}), pc) << pc;
        EXPECT_EQ(e2e::PcColour({false, kXterm256[pc], {}}), pc) << pc;
        EXPECT_EQ(e2e::PcColour({false, -1, e2e::VgaColour(pc)}), pc) << pc;
    }
    EXPECT_EQ(e2e::PcColour({true, -1, {}}), -1);
    EXPECT_TRUE(e2e::VgaColour(6) == (e2e::Rgb{0xAA, 0x55, 0x00}));  // brown, not dark yellow
}

TEST(PtyScreen, SendsKeysAndWaitsForText) {
    PtyScreen pty;
    ASSERT_TRUE(StartShell(pty, "printf 'name? '; read line; echo \"got:$line\"; exit 3"));
    ASSERT_TRUE(pty.WaitForText("name?"));
    // Enter sends a carriage return; the tty's default input settings turn it into the newline
    // that ends read's line.
    pty.Send("hello\r");
    // The tty's echo already puts "hello" on the screen, so only the "got:" prefix proves that the
    // shell read it.
    ASSERT_TRUE(pty.WaitForText("got:hello")) << pty.ScreenText();
    const e2e::ExitStatus status = pty.WaitExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 3);
}

TEST(PtyScreen, ReportsDeathBySignal) {
    PtyScreen pty;
    // With exec, sleep takes over the shell's process, so the signal ends the very process whose
    // status is collected.
    ASSERT_TRUE(StartShell(pty, "echo up; exec sleep 30"));
    ASSERT_TRUE(pty.WaitForText("up"));
    EXPECT_TRUE(pty.Running());
    pty.Signal(SIGTERM);
    const e2e::ExitStatus status = pty.WaitExit();
    EXPECT_FALSE(status.timedOut);
    EXPECT_TRUE(status.signalled);
    EXPECT_EQ(status.signal, SIGTERM);
}

TEST(PtyScreen, ResizeReachesTheChild) {
    PtyScreen pty;
    // The trap is set before "ready" is printed, because SIGWINCH is ignored by default and an
    // earlier resize would go unnoticed. A shell runs a trap only after its foreground command
    // ends, hence the short sleeps instead of one long one.
    ASSERT_TRUE(StartShell(pty,
                           "stty size; trap 'stty size; exit 0' WINCH; echo ready;"
                           " while :; do sleep 0.05; done"));
    ASSERT_TRUE(pty.WaitForText("ready"));
    EXPECT_EQ(pty.RowText(1), "25 80");
    pty.Resize(100, 30);
    EXPECT_EQ(pty.WaitExit().code, 0);
    // stty prints rows before columns, the reverse of Resize's arguments.
    EXPECT_TRUE(pty.ScreenContains("30 100")) << pty.ScreenText();
    EXPECT_EQ(pty.Columns(), 100);
    EXPECT_EQ(pty.Rows(), 30);
}

TEST(PtyScreen, KeepsTheSettingsTheChildLeft) {
    PtyScreen untouched;
    ASSERT_TRUE(StartShell(untouched, "true"));
    ASSERT_TRUE(untouched.WaitExit().exited);
    EXPECT_TRUE(e2e::SameSettings(untouched.SettingsBeforeStart(), untouched.TerminalSettings()));
    // Echo has to be on at the start, or the check below that stty switched it off would prove
    // nothing.
    EXPECT_NE(untouched.SettingsBeforeStart().c_lflag & ECHO, 0u);

    PtyScreen changed;
    ASSERT_TRUE(StartShell(changed, "stty raw -echo"));
    ASSERT_TRUE(changed.WaitExit().exited);
    EXPECT_FALSE(e2e::SameSettings(changed.SettingsBeforeStart(), changed.TerminalSettings()));
    EXPECT_EQ(changed.TerminalSettings().c_lflag & (ECHO | ICANON), 0u);
    EXPECT_NE(changed.SettingsBeforeStart().c_lflag & ICANON, 0u);
}

// One way of supplying standard input, with the text the script must then print on the first row.
struct StdinCase {
    const char* name;
    StdinMode mode;
    std::string file;
    const char* shown;
};

// GoogleTest uses this to print the parameter by name instead of dumping its bytes.
std::ostream& operator<<(std::ostream& out, const StdinCase& c) {
    return out << c.name;
}

class StdinModes : public ::testing::TestWithParam<StdinCase> {};

TEST_P(StdinModes, GiveTheChildTheInputAskedFor) {
    const StdinCase c = GetParam();
    PtyScreen pty;
    StartOptions options;
    options.stdinMode = c.mode;
    options.stdinFile = c.file;
    // The missing descriptor is tested first, since -t is false for it as well as for a pipe or
    // file. At end of file read leaves the variable empty, so /dev/null shows just "input:".
    ASSERT_TRUE(StartShell(pty,
                           "if [ ! -e /proc/$$/fd/0 ]; then echo closed;"
                           " elif [ -t 0 ]; then echo tty; else read a; echo \"input:$a\"; fi",
                           options))
        << pty.Error();
    if (c.mode == StdinMode::Pipe) {
        pty.SendStdin("piped words\n");
        pty.CloseStdin();
    }
    ASSERT_TRUE(pty.WaitExit().exited);
    EXPECT_EQ(pty.RowText(1), c.shown) << pty.ScreenText();
}

// The last argument turns the case's name into the test's suffix, so names must be unique and
// limited to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Modes, StdinModes,
    ::testing::Values(StdinCase{"Pty", StdinMode::Pty, "", "tty"},
                      StdinCase{"Pipe", StdinMode::Pipe, "", "input:piped words"},
                      StdinCase{"File", StdinMode::File, "/dev/null", "input:"},
                      StdinCase{"Closed", StdinMode::Closed, "", "closed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PtyScreen, SetsEnvironmentAndWorkingDirectory) {
    PtyScreen pty;
    StartOptions options;
    options.environment = {{"COLORTERM", "truecolor"}, {"TERM", "screen"}, {"LC_ALL", ""}};
    options.workingDirectory = "/tmp";
    // ${LC_ALL-unset} without a colon substitutes only for an unset variable; one that was set but
    // empty would print nothing.
    ASSERT_TRUE(StartShell(pty, "echo \"$(pwd) $TERM $COLORTERM ${LC_ALL-unset}\"", options));
    ASSERT_TRUE(pty.WaitExit().exited);
    EXPECT_EQ(pty.RowText(1), "/tmp screen truecolor unset");
}

TEST(PtyScreen, DefaultEnvironmentIsUtf8Xterm) {
    PtyScreen pty;
    ASSERT_TRUE(StartShell(pty, "echo \"$TERM $LC_ALL ${COLORTERM-none}\""));
    ASSERT_TRUE(pty.WaitExit().exited);
    EXPECT_EQ(pty.RowText(1), "xterm-256color C.UTF-8 none");
}

TEST(PtyScreen, StartFailsPlainlyForAMissingProgram) {
    PtyScreen pty;
    EXPECT_FALSE(pty.Start("/nonexistent/program"));
    EXPECT_NE(pty.Error().find("No such file"), std::string::npos) << pty.Error();
}

TEST(PtyScreen, CountsLinesScrolledOffAndBells) {
    PtyScreen pty(80, 5);
    // There is no newline after 7: of the six newlines, four bring the cursor to row 5 and two
    // scroll, which pushes out 1 and 2.
    ASSERT_TRUE(StartShell(pty, "printf '1\\n2\\n3\\n4\\n5\\n6\\n7\\a'"));
    ASSERT_TRUE(pty.WaitExit().exited);
    EXPECT_EQ(pty.LinesScrolledOff(), 2);
    EXPECT_EQ(pty.RowText(1), "3");
    EXPECT_EQ(pty.Bells(), 1);
}

TEST(PtyScreen, WideGlyphsTakeTwoCellsAndReadOnceInRowText) {
    PtyScreen pty;
    // The three octal bytes are one double-width character, filling columns 2 and 3 and moving b
    // to column 4.
    ASSERT_TRUE(StartShell(pty, "printf 'a\\344\\270\\255b'"));
    ASSERT_TRUE(pty.WaitExit().exited);
    EXPECT_EQ(pty.CellAt(2, 1).width, 2);
    EXPECT_EQ(pty.GlyphAt(3, 1), e2e::kWideRightHalf);
    EXPECT_EQ(pty.GlyphAt(4, 1), U'b');
    EXPECT_EQ(pty.RowText(1), "a中b");
}

TEST(PtyScreen, WaitQuietReturnsOnceOutputStops) {
    PtyScreen pty;
    ASSERT_TRUE(StartShell(pty, "echo first; sleep 0.2; echo second; exec sleep 30"));
    // The quiet time must outlast the 0.2 s pause, or the wait could end between the two echoes.
    // The final sleep keeps the child alive, so silence ends the wait rather than an exit.
    ASSERT_TRUE(pty.WaitQuiet(2000));
    EXPECT_TRUE(pty.ScreenContains("second")) << pty.ScreenText();
}

// A terminal writes each answer whole into its stream, so keys typed meanwhile come after it: a
// key sent while the answer's pieces are still on their way follows the last one. The tty echoes
// the bytes in the order they came.
TEST(PtyScreen, KeysSentDuringAnAnswerFollowIt) {
    StartOptions options;
    // No delay, then two bytes every 100 ms: AB at once, GH about 300 ms later.
    options.answers = {"ABCDEFGH", 0, 2, 100};
    PtyScreen pty;
    // Raw mode comes before the question because line mode would hold the answer back until a
    // newline. dd takes nine bytes, eight of answer and one key; without fullblock, the first
    // two-byte piece would satisfy it and the bar would appear early.
    ASSERT_TRUE(StartShell(pty,
                           "stty raw echo; printf '\\033[c'; "
                           "dd bs=9 count=1 iflag=fullblock of=/dev/null 2>/dev/null; printf '|'; "
                           "exec sleep 30",
                           options));
    // Seeing AB shows the answer has begun while later pieces are still due. A key written
    // straight through at this point would show up as ABk.
    ASSERT_TRUE(pty.WaitForText("AB")) << pty.ScreenText();
    pty.Send("k");
    EXPECT_TRUE(pty.WaitForText("ABCDEFGHk|")) << pty.ScreenText();
}

}  // namespace
