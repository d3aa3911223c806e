// The form serving a caller (a telnet port, a board's door): every call's file is kept, under the
// form's own name, in a folder of its own; the closing line names that file; a fault on the way
// leaves no folder and no temporary.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/connection.h"
#include "console/headless/headless.h"
#include "siteapp/application_file.h"
#include "siteapp/application_form.h"
#include "siteapp/form_test_support.h"

namespace siteapp_test {
namespace {

using console::headless::RowText;

const std::string kName = "Samsite.qax";
const std::string kEarlier = "1/1/1990\r\nthe operator's own application\r\n";
const std::string kClosingStart = "Send your application (";
const std::string kClosingEnd = "/SamSITE.QAX) to QAX WHQ at Cinder Hollow.";

std::vector<std::string> Answers(const std::string& realName) {
    std::vector<std::string> answers = AnswersWithBoardName("Sam Board");
    answers[1] = realName;
    return answers;
}

class CallerFileTest : public FormDirectoryTest {
  protected:
    void SetUp() override {
        FormDirectoryTest::SetUp();
        console::RequestedConnection = console::Connection{console::Transport::kTelnet, nullptr};
    }
    void TearDown() override {
        console::RequestedConnection = console::Connection{console::Transport::kTerminal, nullptr};
        FormDirectoryTest::TearDown();
    }
    // The folder the closing line names, checked to stand on one line of the screen with the
    // other two lines under it, as for a local run.
    static std::string FolderShown() {
        const std::string line = RowText(22);
        EXPECT_TRUE(line.starts_with(kClosingStart)) << line;
        EXPECT_TRUE(line.ends_with(kClosingEnd)) << line;
        EXPECT_LT(line.size(), static_cast<size_t>(console::kColumns));
        EXPECT_TRUE(RowText(23).ends_with(" or to any board that you receive this application."));
        EXPECT_EQ(RowText(24), "Include your latest creations in ZIPed form.");
        EXPECT_EQ(console::Console.cursorRow, 25);
        if (line.size() < kClosingStart.size() + kClosingEnd.size()) return "";
        return line.substr(kClosingStart.size(),
                           line.size() - kClosingStart.size() - kClosingEnd.size());
    }
};

TEST_F(CallerFileTest, TwoCallersOfOnePrefixKeepBothFilesEachToldItsOwn) {
    WriteFileBytes(kName, kEarlier);  // the board's operator's own, from a local run
    ASSERT_EQ(RunForm(Answers("Ada Lane")), 0);
    const std::string first = FolderShown();
    ASSERT_EQ(RunForm(Answers("Bo Reed")), 0);
    const std::string second = FolderShown();
    EXPECT_NE(first, second);
    EXPECT_LT(first, second);  // sorts by the time each was kept
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{first, second, kName}));
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
    EXPECT_EQ(DirectoryEntries(first), std::vector<std::string>{kName});
    EXPECT_EQ(DirectoryEntries(second), std::vector<std::string>{kName});
    EXPECT_EQ(ReadFileBytes(first + "/" + kName), ExpectedFileBytes(Answers("Ada Lane")));
    EXPECT_EQ(ReadFileBytes(second + "/" + kName), ExpectedFileBytes(Answers("Bo Reed")));
}

// Names taken (calls that finished in the same second) are passed over, never shared.
std::vector<std::string> FoldersTried;
int TakenTwiceMkdir(const char* path, mode_t mode) {
    FoldersTried.push_back(path);
    if (FoldersTried.size() <= 2) {
        errno = EEXIST;
        return -1;
    }
    return siteapp::kPosixFileCalls.mkdir(path, mode);
}

TEST_F(CallerFileTest, ATakenNameIsPassedOver) {
    FoldersTried.clear();
    siteapp::FileCalls.mkdir = TakenTwiceMkdir;
    ASSERT_EQ(RunForm(Answers("Ada Lane")), 0);
    ASSERT_EQ(FoldersTried.size(), 3u);
    EXPECT_EQ(FoldersTried[1], FoldersTried[0] + "a");
    EXPECT_EQ(FoldersTried[2], FoldersTried[0] + "b");
    EXPECT_EQ(FolderShown(), FoldersTried[2]);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{FoldersTried[2]});
    EXPECT_EQ(ReadFileBytes(FoldersTried[2] + "/" + kName), ExpectedFileBytes(Answers("Ada Lane")));
}

int InjectedError = 0;
int FailingMkdir(const char*, mode_t) {
    errno = InjectedError;
    return -1;
}
int FailingRename(const char*, const char*) {
    errno = InjectedError;
    return -1;
}

// The folder is made at the commit point: a failure there, or of the rename into it, is
// reported as the rename's, and leaves neither a temporary nor an empty folder.
TEST_F(CallerFileTest, FaultsMakingTheFolderOrRenamingIntoItLeaveNothing) {
    const struct {
        const char* what;
        bool folder;  // else the rename fails
        int hostError;
        int number;
        std::string report;
    } cases[] = {
        {"folder denied", true, EACCES, 5, "Runtime error 005 at 0008:0006."},
        {"no room for the folder", true, ENOSPC, 101, "Runtime error 101 at 0008:0006."},
        {"too many folders", true, EMLINK, 5, "Runtime error 005 at 0008:0006."},
        {"rename into it fails", false, EIO, 160, "Runtime error 160 at 0008:0006."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        siteapp::FileCalls = siteapp::kPosixFileCalls;
        InjectedError = c.hostError;
        if (c.folder) siteapp::FileCalls.mkdir = FailingMkdir;
        if (!c.folder) siteapp::FileCalls.rename = FailingRename;
        EXPECT_EQ(RunForm(Answers("Ada Lane")), c.number);
        EXPECT_EQ(RowText(24, 1, static_cast<int>(c.report.size())), c.report);
        EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
    }
}

// A break that is pending at the commit point comes before the folder: none is made.
TEST_F(CallerFileTest, BreakBeforeTheCommitPointMakesNoFolder) {
    console::headless::Reset();
    console::headless::SetDate(kFormDate);
    for (const std::string& answer : Answers("Ada Lane"))
        console::headless::FeedKeys(answer + "\r");
    console::headless::FeedBreak();
    EXPECT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 255);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace siteapp_test
