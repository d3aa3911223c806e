// Line input: echo, editing keys, the length limit, Enter, and break during the read.
#include <gtest/gtest.h>

#include <string>

#include "console/headless/headless.h"

namespace {

using namespace console;
using namespace std::string_view_literals;
using headless::CharAt;
using headless::RowText;

// What one ReadInputLine call inside RunProgram gave back.
std::string lineRead;
int lineLength;

// RunProgram takes a plain function without arguments, so the results go out through globals. When
// a break ends the read, the exception leaves ReadInputLine before either assignment and both keep
// their old values.
void ReadOneLine() {
    // ReadInputLine stores a key only while the length is below kInputLineMax and writes no
    // terminator, so this size is enough and the text must be taken by length.
    char line[kInputLineMax];
    lineLength = ReadInputLine(line);
    lineRead.assign(line, static_cast<size_t>(lineLength));
}

struct LineCase {
    const char* name;
    std::string_view keys;
    std::string_view line;
    std::string_view echo;  // row 3 from column 5 afterwards, trailing spaces removed
};

std::ostream& operator<<(std::ostream& out, const LineCase& c) {
    return out << c.name;
}

class LineEditing : public ::testing::TestWithParam<LineCase> {
  protected:
    void SetUp() override {
        headless::Reset();
        // A marker no case expects, so a read that never finished cannot pass with the line of an
        // earlier test.
        lineRead = "unset";
    }
};

TEST_P(LineEditing, ReturnsTheEditedLineAndShowsIt) {
    const LineCase c = GetParam();
    MoveCursor(5, 3);
    headless::FeedKeys(c.keys);
    headless::FeedKeys("\r");
    headless::FeedKeys("left over");
    EXPECT_EQ(headless::RunProgram(ReadOneLine), 0);
    EXPECT_EQ(lineRead, c.line);
    // Columns 5 to 80 are 76 characters. This form of RowText keeps trailing spaces, hence the
    // trimming below.
    std::string echo = RowText(3, 5, 76);
    while (!echo.empty() && echo.back() == ' ')
        echo.pop_back();
    EXPECT_EQ(echo, c.echo);
    EXPECT_EQ(Console.cursorColumn, 1);  // Enter: left edge, one line down
    EXPECT_EQ(Console.cursorRow, 4);
    // The nine characters of "left over" must all still be in the script.
    EXPECT_EQ(headless::KeysLeft(), 9);  // nothing read past Enter
}

// Cases with a zero byte need the sv suffix, because a view made from a plain literal would end at
// the first zero. Literals are split after \x1b and \x7f because a hex escape would swallow a
// following d, e or b. In the two extended-key cases the scan codes 27 and 13 must not act as Esc
// or Enter. The names become part of the test names, so they must be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditing,
    ::testing::Values(LineCase{"Plain", "Night Owl BBS", "Night Owl BBS", "Night Owl BBS"},
                      LineCase{"Empty", "", "", ""}, LineCase{"Backspace", "abc\b\bx", "ax", "ax"},
                      LineCase{"BackspaceOnEmptyLine", "\b\bab", "ab", "ab"},
                      LineCase{"EscErasesAll",
                               "abc\x1b"
                               "de",
                               "de", "de"},
                      LineCase{"ExtendedKeysIgnored", "a\0Hb\0Kc\0\x1b"sv, "abc", "abc"},
                      LineCase{"ExtendedScanLikeEnterIgnored", "a\0\rb"sv, "ab", "ab"},
                      LineCase{"OtherControlsIgnored",
                               "a\x03\t\n\x01\x7f"
                               "b",
                               "ab", "ab"},
                      LineCase{"HighBytesKept", "\x82t\xe9", "\x82t\xe9", "\x82t\xe9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineInput, EchoUsesCurrentAttributeAndBackspaceBlanksInIt) {
    headless::Reset();
    SetForeground(14);
    SetBackground(1);
    headless::FeedKeys("ab\b\r");
    headless::RunProgram(ReadOneLine);
    EXPECT_EQ(headless::AttributeAt(1, 1), 0x1E);
    EXPECT_EQ(CharAt(2, 1), ' ');
    EXPECT_EQ(headless::AttributeAt(2, 1), 0x1E);
}

// Of the 130 k's, 126 are stored and the other 4 are neither stored nor echoed. Backspace frees
// one place, z takes it, and the q's are ignored again. The echo fills the 80 columns of row 10
// and 46 of row 11.
TEST(LineInput, HoldsAtMost126CharactersAndIgnoresFurtherKeysUntilEnter) {
    headless::Reset();
    MoveCursor(1, 10);
    std::string keys(130, 'k');
    keys += "\bz";  // Backspace still works at the limit
    keys += std::string(3, 'q');
    headless::FeedKeys(keys + "\r");
    headless::RunProgram(ReadOneLine);
    ASSERT_EQ(lineLength, 126);
    EXPECT_EQ(lineRead, std::string(125, 'k') + "z");
    EXPECT_EQ(RowText(10), std::string(80, 'k'));
    EXPECT_EQ(RowText(11), std::string(45, 'k') + "z");
    EXPECT_EQ(Console.cursorRow, 12);
}

TEST(LineInput, EnterOnTheBottomRowScrollsTheWindow) {
    headless::Reset();
    SetTextWindow(1, 20, 80, 25);
    console::WriteText("top line");
    // Row 6 of a window that starts at row 20 is screen row 25, its last, so the line feed of
    // Enter moves "last" up to row 24.
    MoveCursor(1, 6);
    headless::FeedKeys("last\r");
    headless::RunProgram(ReadOneLine);
    EXPECT_EQ(RowText(24), "last");
    EXPECT_EQ(RowText(25), "");
    EXPECT_EQ(RowText(20), "");  // "top line" scrolled off the window's top
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 25);
}

// The echo starts at screen column 13: a and b fill columns 13 and 14, c and d wrap to row 6. The
// third Backspace finds the cursor at the left edge, steps up to column 14 and blanks b, where X
// then lands.
TEST(LineInput, BackspaceFollowsTheEchoBackOverAWrap) {
    headless::Reset();
    SetTextWindow(10, 5, 14, 8);  // five columns wide
    MoveCursor(4, 1);
    headless::FeedKeys("abcd\b\b\bX\r");
    headless::RunProgram(ReadOneLine);
    EXPECT_EQ(lineRead, "aX");
    EXPECT_EQ(RowText(5, 10, 5), "   aX");
    EXPECT_EQ(RowText(6, 10, 5), "     ");
}

// Esc takes back one cell for each of the ten characters, across two wraps, and stops when the
// length is 0. That count, not the window's edge, is what leaves the "> " prompt standing.
TEST(LineInput, EscErasesAWrappedLineBackToWhereItStarted) {
    headless::Reset();
    SetTextWindow(10, 5, 14, 8);
    console::WriteText("> ");
    headless::FeedKeys(
        "abcdefghij\x1b"
        "Z\r");
    headless::RunProgram(ReadOneLine);
    EXPECT_EQ(lineRead, "Z");
    EXPECT_EQ(RowText(5, 10, 5), "> Z  ");
    EXPECT_EQ(RowText(6, 10, 5), "     ");
    EXPECT_EQ(RowText(7, 10, 5), "     ");
}

TEST(LineInput, BackspaceAfterTheEchoScrolledStaysInsideTheWindow) {
    headless::Reset();
    SetTextWindow(10, 5, 14, 6);  // two rows of five
    // The echo of j fills the second row and scrolls, leaving fghij above and k below. Six
    // Backspaces blank k to f; the seventh only shortens the line to "abcd".
    headless::FeedKeys("abcdefghijk\b\b\b\b\b\b\bX\r");
    headless::RunProgram(ReadOneLine);
    // "abcde" scrolled out of the window: Backspace takes "e" from the line but has no cell
    // left to blank, so the erasing stops at the window's top-left corner.
    EXPECT_EQ(lineRead, "abcdX");
    EXPECT_EQ(RowText(5, 10, 5), "X    ");
    EXPECT_EQ(RowText(6, 10, 5), "     ");
    // The row above the window and the column to its left show whether erasing stepped outside.
    EXPECT_EQ(RowText(4), "");
    EXPECT_EQ(CharAt(9, 5), ' ');
}

// The third key read finds the break, so "^C" follows the echoed "ab" and the keys behind the
// break are dropped, the Enter included.
TEST(LineInput, BreakDuringTheReadEndsWith255) {
    headless::Reset();
    headless::FeedKeys("ab");
    headless::FeedBreak();
    headless::FeedKeys("cd\r");
    lineRead = "unset";
    EXPECT_EQ(headless::RunProgram(ReadOneLine), 255);
    EXPECT_EQ(lineRead, "unset");
    EXPECT_EQ(RowText(1), "ab^C");
    EXPECT_EQ(Console.cursorRow, 2);
    EXPECT_EQ(headless::KeysLeft(), 0);
}

// No break is pending here: the device answers the fourth read with kBreakOrEnd, and ReadKeyByte
// takes the same way out as for a break.
TEST(LineInput, RunningOutOfKeysActsAsBreak) {
    headless::Reset();
    headless::FeedKeys("abc");
    EXPECT_EQ(headless::RunProgram(ReadOneLine), 255);
    EXPECT_EQ(RowText(1), "abc^C");
}

}  // namespace
