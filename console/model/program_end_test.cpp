// Key reads, the date, and the ways a program ends: EndProgram, break, runtime error report.
#include <gtest/gtest.h>

#include <string>

#include "console/headless/headless.h"

namespace {

using namespace console;
using namespace std::string_view_literals;
using headless::RowText;

class ProgramEnd : public ::testing::Test {
  protected:
    void SetUp() override { headless::Reset(); }
};

uint8_t keysRead[8];
int keysReadCount;

void ReadFourKeys() {
    keysReadCount = 0;
    // The right side of the assignment is evaluated first, so a read that ends the program leaves
    // keysReadCount at the number of keys really received.
    for (int i = 0; i < 4; ++i)
        keysRead[keysReadCount++] = ReadKeyByte();
}

TEST_F(ProgramEnd, ReadKeyByteGivesExtendedKeysAsZeroThenScanCodeWithoutEcho) {
    headless::FeedKeys("\0Hx\x03"sv);
    // Called outside RunProgram, so nothing would catch the end of the program; exactly four bytes
    // are fed for the four reads.
    ReadFourKeys();
    EXPECT_EQ(keysRead[0], 0);
    EXPECT_EQ(keysRead[1], 72);
    EXPECT_EQ(keysRead[2], 'x');
    // Code 3 from the script is an ordinary key; only a break mark makes a break pending.
    EXPECT_EQ(keysRead[3], 3);
    EXPECT_EQ(RowText(1), "");
    EXPECT_EQ(Console.cursorColumn, 1);
}

TEST_F(ProgramEnd, BreakIsPendingOnlyAfterTheKeysFedBeforeIt) {
    headless::FeedKeys("ab");
    headless::FeedBreak();
    headless::FeedKeys("cd");
    EXPECT_EQ(headless::RunProgram(ReadFourKeys), 255);
    // The third read ends the program before it can store c.
    EXPECT_EQ(keysReadCount, 2);
    EXPECT_EQ(keysRead[1], 'b');
    EXPECT_EQ(RowText(1), "^C");
    EXPECT_EQ(Console.cursorColumn, 1);
    EXPECT_EQ(Console.cursorRow, 2);
    EXPECT_EQ(headless::KeysLeft(), 0);
}

// "^C" is written at screen row 25, columns 70 and 71, in 0x47 (background 4 over the start
// foreground 7). Its line break then scrolls the window, so the text is found on row 24 while the
// cursor stays on row 25.
TEST_F(ProgramEnd, BreakWritesInCurrentAttributeAndScrollsOnTheBottomRow) {
    SetTextWindow(1, 20, 80, 25);
    MoveCursor(70, 6);
    SetBackground(4);
    headless::FeedBreak();
    EXPECT_EQ(headless::RunProgram(ReadFourKeys), 255);
    EXPECT_EQ(RowText(24, 70, 2), "^C");
    EXPECT_EQ(headless::AttributeAt(70, 24), 0x47);
    EXPECT_EQ(Console.cursorRow, 25);
}

// EndProgram throws on the headless device, so control goes from here straight to the catch in
// RunProgram.
void EndWith42() {
    WriteText("bye");
    EndProgram(42);
}

TEST_F(ProgramEnd, EndProgramReturnsItsCodeAndTheScreenStays) {
    EXPECT_EQ(headless::RunProgram(EndWith42), 42);
    EXPECT_EQ(RowText(1), "bye");
}

void ReturnWithoutEnd() {}

TEST_F(ProgramEnd, AProgramThatReturnsEndsWithZero) {
    EXPECT_EQ(headless::RunProgram(ReturnWithoutEnd), 0);
}

struct ErrorCase {
    int number;
    uint16_t segment, offset;
    std::string_view text;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) {
    return out << c.text;
}

// Carry the case to FailFileOperation, which as a program for RunProgram can take no arguments;
// the test must set all three before the run.
int errorNumber;
uint16_t errorSegment, errorOffset;

void FailFileOperation() {
    ReportRuntimeError(errorNumber, errorSegment, errorOffset);
}

class RuntimeErrorText : public ::testing::TestWithParam<ErrorCase> {
  protected:
    void SetUp() override { headless::Reset(); }
};

TEST_P(RuntimeErrorText, WritesTheReportAndEndsWithTheNumber) {
    const ErrorCase c = GetParam();
    errorNumber = c.number;
    errorSegment = c.segment;
    errorOffset = c.offset;
    MoveCursor(1, 7);
    EXPECT_EQ(headless::RunProgram(FailFileOperation), c.number);
    EXPECT_EQ(RowText(7), c.text);
    EXPECT_EQ(Console.cursorColumn, 1);  // the line break after the full stop
    EXPECT_EQ(Console.cursorRow, 8);
}

// The number is padded to three digits (2 gives 002), segment and offset to four upper-case hex
// digits (0x1c0d gives 1C0D). The exit code is the plain number.
INSTANTIATE_TEST_SUITE_P(
    Reports, RuntimeErrorText,
    ::testing::Values(ErrorCase{101, 0x0A3F, 0x00B2, "Runtime error 101 at 0A3F:00B2."},
                      ErrorCase{2, 0x0000, 0xFFFF, "Runtime error 002 at 0000:FFFF."},
                      ErrorCase{5, 0xBEEF, 0x1c0d, "Runtime error 005 at BEEF:1C0D."},
                      ErrorCase{150, 0x1234, 0x0005, "Runtime error 150 at 1234:0005."}));

TEST_F(ProgramEnd, GetCalendarDateGivesTheDevicesDate) {
    // SetUp's Reset has put back the default date, so this result does not depend on a SetDate in
    // another test.
    CalendarDate date = GetCalendarDate();
    EXPECT_EQ(date.year, 1991);
    EXPECT_EQ(date.month, 10);
    EXPECT_EQ(date.day, 19);
    headless::SetDate(CalendarDate{2026, 2, 28});
    date = GetCalendarDate();
    EXPECT_EQ(date.year, 2026);
    EXPECT_EQ(date.month, 2);
    EXPECT_EQ(date.day, 28);
}

TEST_F(ProgramEnd, ResetClearsKeysBreakBeepsAndScreen) {
    // These keys stand before the break mark and are never read, so the break is not yet pending
    // when WriteText runs.
    headless::FeedKeys("abc");
    headless::FeedBreak();
    WriteText("\ax");
    headless::Reset();
    EXPECT_EQ(headless::KeysLeft(), 0);
    EXPECT_EQ(headless::BeepCount(), 0);
    EXPECT_EQ(RowText(1), "");
    headless::FeedKeys("q\r");
    // A break that survived the reset would throw here, outside RunProgram, and fail the test.
    EXPECT_EQ(ReadKeyByte(), 'q');  // no break left over from before the reset
}

}  // namespace
