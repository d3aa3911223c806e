// The form run headless from start to end: the file it writes, its name, the date, the screen.
#include "siteapp/application_form.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/headless/headless.h"
#include "content/form_picture.h"
#include "siteapp/form_fields.h"
#include "siteapp/form_test_support.h"

namespace siteapp_test {
namespace {

using console::headless::AttributeAt;
using console::headless::CharAt;
using console::headless::RowText;

// Closing line after the prefix, which the tests put straight before it: a board named "Cinder
// Hollow" gives "Send your application (CinSITE.QAX) to ...". The screen says SITE.QAX in capitals
// while the file on disk ends in lower-case site.qax.
const std::string kFirstClosingEnd = "SITE.QAX) to QAX WHQ at Cinder Hollow.";

// The picture holds two bytes a cell, the CP437 character and then its attribute, hence the index
// doubled here and doubled plus one below. Columns and rows count from 1.
uint8_t PictureCharAt(int column, int row) {
    return siteapp::ApplicationFormPicture.bytes[console::CellIndex(column, row) * 2];
}
uint8_t PictureAttributeAt(int column, int row) {
    return siteapp::ApplicationFormPicture.bytes[console::CellIndex(column, row) * 2 + 1];
}

using FormRunTest = FormDirectoryTest;

TEST_F(FormRunTest, WritesTheDateAndEveryAnswerEachEndedByCrLf) {
    const std::vector<std::string> answers = NumberedAnswers();
    ASSERT_EQ(RunForm(answers), 0);
    // Comparing the whole listing, dot files included, also proves that no ".siteapp-" temporary
    // outlives the rename.
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"anssite.qax"});
    EXPECT_EQ(ReadFileBytes("anssite.qax"), ExpectedFileBytes(answers));
}

// An empty answer still writes its line end, so the file is 12 bytes of date line and 23 times 2
// bytes, 58 in all, and line n + 1 is answer n whatever was left blank.
TEST_F(FormRunTest, AllAnswersEmptyStillGiveTwentyFourLines) {
    ASSERT_EQ(RunForm(std::vector<std::string>(23)), 0);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"site.qax"});
    std::string expected = "10/19/1991\r\n";
    for (int line = 0; line < 23; ++line)
        expected += "\r\n";
    EXPECT_EQ(ReadFileBytes("site.qax"), expected);
    EXPECT_EQ(RowText(22), "Send your application (" + kFirstClosingEnd);
}

TEST_F(FormRunTest, AnswersKeepEveryPrintableByteAsTyped) {
    std::vector<std::string> answers = NumberedAnswers();
    answers[1] = "  two  spaces  ";
    // The space after \xff is needed: a hex escape takes in every hex digit that follows, so
    // "\xffcaf" would read as one oversized code.
    answers[4] = "\x80\x8e\xe1\xfe\xff caf\x82";  // CP437 letters and the last code
    answers[7] = "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./";
    ASSERT_EQ(RunForm(answers), 0);
    EXPECT_EQ(ReadFileBytes("anssite.qax"), ExpectedFileBytes(answers));
}

// One prefix in its three forms: as typed in CP437, as the host's file name, and as the closing
// line shows it.
struct PrefixCase {
    const char* boardName;
    const char* fileName;
    const char* closingPrefix;
};

class FilePrefixTest : public FormDirectoryTest,
                       public ::testing::WithParamInterface<PrefixCase> {};

TEST_P(FilePrefixTest, NamesTheFileAndTheClosingLine) {
    const PrefixCase& c = GetParam();
    ASSERT_EQ(RunForm(AnswersWithBoardName(c.boardName)), 0);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{c.fileName});
    const auto bytes = ReadFileBytes(c.fileName);
    ASSERT_TRUE(bytes.has_value());
    // The date line takes 12 bytes (10 characters, CR LF), so the search from offset 12 finds the
    // end of the first answer. That answer must stand there uncut and unchanged: "A/B Board" keeps
    // its slash in the file though the name has "A_B".
    EXPECT_EQ(bytes->substr(0, bytes->find("\r\n", 12) + 2),
              std::string("10/19/1991\r\n") + c.boardName + "\r\n");
    EXPECT_EQ(RowText(22),
              std::string("Send your application (") + c.closingPrefix + kFirstClosingEnd);
}

// A slash becomes an underscore, so "../up" names a file in the current directory instead of a
// path out of it. Dots stay, because with "site.qax" behind them even ".." makes an ordinary name.
// The prefix is cut to three CP437 characters before conversion, so it can take more than three
// bytes in the name: the last three-letter CP437 case takes eight. The literals are split after
// \x8e because "bc" would otherwise be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Prefixes, FilePrefixTest,
    ::testing::Values(
        PrefixCase{"", "site.qax", ""},  //
        PrefixCase{"Q", "Qsite.qax", "Q"}, PrefixCase{"Qx", "Qxsite.qax", "Qx"},
        PrefixCase{"Cinder Hollow", "Cinsite.qax", "Cin"},
        PrefixCase{" Lost Coast", " Losite.qax", " Lo"},
        PrefixCase{"low tide", "lowsite.qax", "low"}, PrefixCase{"a b", "a bsite.qax", "a b"},
        PrefixCase{"A/B Board", "A_Bsite.qax", "A_B"}, PrefixCase{"../up", ".._site.qax", ".._"},
        PrefixCase{".Net Hub", ".Nesite.qax", ".Ne"}, PrefixCase{"a.b", "a.bsite.qax", "a.b"},
        // CP437 typed, UTF-8 in the name, CP437 on the screen
        PrefixCase{"\x8e"
                   "bc Board",
                   "\xc3\x84"
                   "bcsite.qax",
                   "\x8e"
                   "bc"},
        PrefixCase{"\xe1\xb0\xfe", "\xc3\x9f\xe2\x96\x91\xe2\x96\xa0site.qax", "\xe1\xb0\xfe"},
        PrefixCase{"..", "..site.qax", ".."}, PrefixCase{".", ".site.qax", "."}));

TEST_F(FormRunTest, AnAnswerStopsAtTheLineInputsLimit) {
    const std::string full(console::kInputLineMax, 'W');
    console::headless::Reset();
    console::headless::SetDate(kFormDate);
    // The Enter after the dropped keys must still end the answer; were it dropped too, the later
    // answers would shift by one.
    console::headless::FeedKeys(full + "xyz\r");  // keys past the limit are dropped
    for (int n = 2; n <= 23; ++n)
        console::headless::FeedKeys("\r");
    ASSERT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 0);
    std::vector<std::string> answers = AnswersWithBoardName(full);
    EXPECT_EQ(ReadFileBytes("WWWsite.qax"), ExpectedFileBytes(answers));
}

// The earlier mode is a signed int so that -1 can stand for no file.
struct ModeCase {
    int earlierMode;  // -1: no earlier file
    mode_t umask;
    mode_t mode;
};

class FileModeTest : public FormDirectoryTest, public ::testing::WithParamInterface<ModeCase> {};

// A replaced file keeps its permission bits whatever the umask; a new one is 0666 less it.
TEST_P(FileModeTest, ReplacesAnEarlierFileWhollyKeepingItsMode) {
    const ModeCase& c = GetParam();
    if (c.earlierMode >= 0) {
        // Longer than the largest application file (5930 bytes), so old bytes left behind by
        // writing over the file in place would show up in the comparison.
        WriteFileBytes("Olosite.qax", std::string(8000, 'x') + "\r\n");
        // chmod ignores the umask, so the earlier file has exactly these bits.
        ASSERT_EQ(chmod("Olosite.qax", static_cast<mode_t>(c.earlierMode)), 0);
    }
    const mode_t formerMask = umask(c.umask);
    const std::vector<std::string> answers = AnswersWithBoardName("Olo");
    const int exitCode = RunForm(answers);
    // The umask belongs to the whole process. It is put back before the first assertion, since a
    // failed ASSERT leaves the function and later tests would inherit it.
    umask(formerMask);
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(ReadFileBytes("Olosite.qax"), ExpectedFileBytes(answers));
    struct stat status {};
    ASSERT_EQ(stat("Olosite.qax", &status), 0);
    // The mask 07777 takes in setuid, setgid and sticky, so a special bit carried over would fail
    // here.
    EXPECT_EQ(status.st_mode & 07777, c.mode);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{"Olosite.qax"});
}

// A new file under umask 027 gets 0666 less 027, which is 0640. An earlier 0644 stays 0644 even
// under umask 077, because fchmod sets the bits after creation. Each earlier mode has an owner
// write bit; a file with no write bit is refused before anything is written.
INSTANTIATE_TEST_SUITE_P(Modes, FileModeTest,
                         ::testing::Values(ModeCase{-1, 027, 0640}, ModeCase{-1, 022, 0644},
                                           ModeCase{0600, 022, 0600}, ModeCase{0600, 027, 0600},
                                           ModeCase{0644, 077, 0644}, ModeCase{0640, 0, 0640},
                                           ModeCase{0604, 022, 0604},
                                           // Dropped on purpose: the file is never a program.
                                           ModeCase{04755, 022, 0755}, ModeCase{02750, 022, 0750},
                                           ModeCase{01666, 022, 0666}));

struct DateCase {
    console::CalendarDate date;
    const char* stamp;
};

class DateStampTest : public FormDirectoryTest, public ::testing::WithParamInterface<DateCase> {};

// The date is read from the headless clock once; the screen is checked while the first answer
// waits, the file after a full run.
TEST_P(DateStampTest, StandsBrownFromColumn70AndHeadsTheFile) {
    const DateCase& c = GetParam();
    const std::string stamp = c.stamp;
    console::headless::Reset();
    console::headless::SetDate(c.date);
    // The run has to stop at the first question, because a finished one scrolls the date's row off
    // the screen.
    EXPECT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 255);  // no keys: break
    EXPECT_EQ(RowText(2, 70, static_cast<int>(stamp.size())), stamp);
    for (int column = 70; column < 70 + static_cast<int>(stamp.size()); ++column) {
        EXPECT_EQ(AttributeAt(column, 2), 0x06) << "column " << column;
    }
    // A short date is not padded: "1/2/1991" fills columns 70 to 77, and from 78 on the picture
    // must be untouched.
    for (int column = 70 + static_cast<int>(stamp.size()); column <= console::kColumns; ++column) {
        EXPECT_EQ(CharAt(column, 2), PictureCharAt(column, 2)) << "column " << column;
        EXPECT_EQ(AttributeAt(column, 2), PictureAttributeAt(column, 2)) << "column " << column;
    }

    const std::vector<std::string> answers = AnswersWithBoardName("Day");
    ASSERT_EQ(RunForm(answers, c.date), 0);
    EXPECT_EQ(ReadFileBytes("Daysite.qax"), ExpectedFileBytes(answers, stamp));
}

// One and two digits in month and day, giving stamps of 8, 9 and 10 characters.
INSTANTIATE_TEST_SUITE_P(Dates, DateStampTest,
                         ::testing::Values(DateCase{{1991, 1, 2}, "1/2/1991"},
                                           DateCase{{1991, 10, 5}, "10/5/1991"},
                                           DateCase{{1992, 3, 17}, "3/17/1992"},
                                           DateCase{{1999, 12, 31}, "12/31/1999"},
                                           DateCase{{2000, 11, 30}, "11/30/2000"}));

// All answers but the last are ended, so the screen shows each field in place, none scrolled.
TEST_F(FormRunTest, EchoesEachAnswerAtItsPlaceInItsGroupsColour) {
    console::headless::Reset();
    console::headless::SetDate(kFormDate);
    for (int n = 1; n <= 22; ++n)
        console::headless::FeedKeys("a" + std::to_string(n) + "\r");
    // No Enter here: ending the last answer would write the file and scroll the form for the
    // closing message.
    console::headless::FeedKeys("a23");
    EXPECT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 255);
    // The keys go in by table order but the echo is looked up by the field's answer number, so
    // this also demands that entry n of the table be answer n.
    for (const siteapp::FormField& field : siteapp::FormFieldTable) {
        const std::string echo = "a" + std::to_string(field.answer);
        EXPECT_EQ(RowText(field.row, field.column, static_cast<int>(echo.size())), echo)
            << "answer " << int(field.answer);
        // The form sets the colour only where a group begins, so a misplaced group start shows as
        // a wrong attribute here.
        EXPECT_EQ(AttributeAt(field.column, field.row), siteapp::FieldColour(field))
            << "answer " << int(field.answer);
    }
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
}

TEST_F(FormRunTest, BreakWhileTypingEndsWith255AndNoFile) {
    console::headless::Reset();
    console::headless::SetDate(kFormDate);
    console::headless::FeedKeys("Brk\rsecond\rthi");
    console::headless::FeedBreak();
    // Enough lines to finish the form, so a break that was ignored would end in exit code 0 and a
    // file.
    for (int n = 3; n <= 23; ++n)
        console::headless::FeedKeys("more\r");
    EXPECT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 255);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
    EXPECT_EQ(RowText(6, 18, 5), "thi^C");
}

TEST_F(FormRunTest, ClosingMessageScrollsUpUnderTheForm) {
    ASSERT_EQ(RunForm(AnswersWithBoardName("")), 0);
    // Answer 1 was on row 4, which scrolled off; all else is the picture moved up four rows.
    for (int row = 1; row <= 21; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            // Three message lines and the empty row under them push the form up four rows, so row
            // 1 shows picture row 5. The blank answers leave the fields as painted. ASSERT stops
            // at the first wrong cell instead of reporting every one.
            ASSERT_EQ(CharAt(column, row), PictureCharAt(column, row + 4))
                << "(" << column << ", " << row << ")";
            ASSERT_EQ(AttributeAt(column, row), PictureAttributeAt(column, row + 4))
                << "(" << column << ", " << row << ")";
        }
    }
    EXPECT_EQ(RowText(22), "Send your application (" + kFirstClosingEnd);
    EXPECT_EQ(RowText(23), std::string(SITEAPP_HEADQUARTERS_PHONE) +
                               " or to any board that you receive this application.");
    EXPECT_EQ(RowText(24), "Include your latest creations in ZIPed form.");
    // The message is in light grey on black, not in the colour left by the last field group.
    for (int row = 22; row <= 24; ++row)
        EXPECT_EQ(AttributeAt(1, row), 0x07);
    EXPECT_EQ(RowText(25), "");
    EXPECT_EQ(console::Console.cursorColumn, 1);
    EXPECT_EQ(console::Console.cursorRow, 25);
}

}  // namespace
}  // namespace siteapp_test
