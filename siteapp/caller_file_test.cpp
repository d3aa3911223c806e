// The form serving a caller (a telnet port, a board's door): every call's file is kept, under the
// form's own name, in a folder of its own, the owner's alone; the closing line says where; a
// fault on the way, a break before the rename, or a folder swapped under the form leaves no
// folder, no temporary and no file anywhere else.
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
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
const std::string kKeptStart = "Your application (";
const std::string kKeptEnd = "/Samsite.qax) was kept on this board.";

std::vector<std::string> Answers(const std::string& realName) {
    std::vector<std::string> answers = AnswersWithBoardName("Sam Board");
    answers[1] = realName;
    return answers;
}

// A clock that stands still, so that any number of calls finish in one second.
constexpr std::time_t kOneSecond = 1798726972;  // 261231-142252 in UTC
std::time_t StillClock() {
    return kOneSecond;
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
    // The folder the closing line names, checked to stand on one line of the screen, short of
    // its last column, with the other two lines under it and the cursor below them.
    static std::string FolderShown() {
        const std::string line = RowText(22);
        EXPECT_TRUE(line.starts_with(kKeptStart)) << line;
        EXPECT_TRUE(line.ends_with(kKeptEnd)) << line;
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_EQ(RowText(23), std::string(SITEAPP_HEADQUARTERS_PHONE) +
                                   " is QAX WHQ at Cinder Hollow; the SysOp sends it on.");
        EXPECT_EQ(RowText(24), "Upload your latest creations in ZIPed form.");
        EXPECT_EQ(console::Console.cursorRow, 25);
        EXPECT_EQ(console::Console.cursorColumn, 1);
        if (line.size() < kKeptStart.size() + kKeptEnd.size()) return "";
        return line.substr(kKeptStart.size(), line.size() - kKeptStart.size() - kKeptEnd.size());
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

// However many calls finish in one second, each is kept in a folder of its own, in the order
// they finished, and each closing line fits its row, whatever the prefix.
TEST_F(CallerFileTest, OneHundredAndFiftyCallsInOneSecondAreAllKept) {
    siteapp::FileCalls.time = StillClock;
    const std::vector<std::string> boards = {"Sam Board", "", "Q", "\x8e\x99\x9a Hub", "A/B"};
    const std::vector<std::string> files = {"Samsite.qax", "site.qax", "Qsite.qax",
                                            "\xc3\x84\xc3\x96\xc3\x9csite.qax", "A_Bsite.qax"};
    std::vector<std::string> folders;
    for (int call = 0; call < 150; ++call) {
        SCOPED_TRACE("call " + std::to_string(call));
        std::vector<std::string> answers = AnswersWithBoardName(boards[call % boards.size()]);
        answers[1] = "caller " + std::to_string(call);
        ASSERT_EQ(RunForm(answers), 0) << RowText(24);
        const std::string line = RowText(22);
        EXPECT_LE(line.size(), 79u) << line;
        EXPECT_TRUE(line.ends_with(") was kept on this board.")) << line;
        const std::string folder =
            line.substr(kKeptStart.size(), line.find('/') - kKeptStart.size());
        EXPECT_TRUE(folder.starts_with("261231-142252")) << folder;
        EXPECT_EQ(DirectoryEntries(folder), std::vector<std::string>{files[call % files.size()]});
        EXPECT_EQ(ReadFileBytes(folder + "/" + files[call % files.size()]),
                  ExpectedFileBytes(answers));
        if (!folders.empty()) {
            EXPECT_LT(folders.back(), folder);
        }
        folders.push_back(folder);
    }
    EXPECT_EQ(DirectoryEntries(), folders);  // nothing else: no temporary, no stray folder
}

// Someone who can write the board's folder makes the names the coming calls would take, or
// every name of a second: the call still finds one, after them, or in the next second.
std::string TakenPrefix;
int TakenLstat(const char* path, struct stat* status) {
    if (std::string(path).starts_with(TakenPrefix)) {
        *status = {};
        status->st_mode = S_IFDIR | 0755;
        return 0;
    }
    return siteapp::kPosixFileCalls.lstat(path, status);
}
int TakenMkdir(const char* path, mode_t mode) {
    if (std::string(path).starts_with(TakenPrefix)) {
        errno = EEXIST;
        return -1;
    }
    return siteapp::kPosixFileCalls.mkdir(path, mode);
}

TEST_F(CallerFileTest, NamesMadeBeforehandAreStepsNotWalls) {
    siteapp::FileCalls.time = StillClock;
    std::tm utc{};
    gmtime_r(&kOneSecond, &utc);
    for (int number = 0; number < 300; ++number)
        ASSERT_EQ(mkdir(siteapp::FormCallFolderName(utc, number).text, 0755), 0);
    ASSERT_EQ(RunForm(Answers("Ada Lane")), 0) << RowText(24);
    EXPECT_EQ(FolderShown(), siteapp::View(siteapp::FormCallFolderName(utc, 300)));
    // Every name of that second taken: the next second's first.
    TakenPrefix = "261231-142252";
    siteapp::FileCalls.lstat = TakenLstat;
    siteapp::FileCalls.mkdir = TakenMkdir;
    ASSERT_EQ(RunForm(Answers("Bo Reed")), 0) << RowText(24);
    EXPECT_EQ(FolderShown(), "261231-142253");
    EXPECT_EQ(ReadFileBytes("261231-142253/" + kName), ExpectedFileBytes(Answers("Bo Reed")));
}

// A name that looked free is taken by another call in the moment before mkdir: passed over,
// never shared.
std::vector<std::string> FoldersTried;
int RacedTwiceMkdir(const char* path, mode_t mode) {
    FoldersTried.push_back(path);
    if (FoldersTried.size() <= 2) {
        errno = EEXIST;
        return -1;
    }
    return siteapp::kPosixFileCalls.mkdir(path, mode);
}

TEST_F(CallerFileTest, ANameTakenMeanwhileIsPassedOver) {
    FoldersTried.clear();
    siteapp::FileCalls.mkdir = RacedTwiceMkdir;
    ASSERT_EQ(RunForm(Answers("Ada Lane")), 0);
    ASSERT_EQ(FoldersTried.size(), 3u);
    EXPECT_EQ(FoldersTried[1], FoldersTried[0] + "a");
    EXPECT_EQ(FoldersTried[2], FoldersTried[0] + "b");
    EXPECT_EQ(FolderShown(), FoldersTried[2]);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{FoldersTried[2]});
    EXPECT_EQ(ReadFileBytes(FoldersTried[2] + "/" + kName), ExpectedFileBytes(Answers("Ada Lane")));
}

// A caller's answers (a real name, an address, a telephone number) are for the board's operator
// alone, under any umask a service may run with; a local run keeps the umask's bits.
TEST_F(CallerFileTest, FolderAndFileAreTheOwnersAloneWhateverTheUmask) {
    const struct {
        mode_t umask;
        bool caller;
        mode_t file;
        mode_t folder;  // a caller's
    } cases[] = {
        {022, true, 0600, 0700}, {0, true, 0600, 0700}, {0277, true, 0600, 0700},
        {077, true, 0600, 0700}, {022, false, 0644, 0}, {002, false, 0664, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.umask) + (c.caller ? " caller" : " local"));
        for (const std::string& entry : DirectoryEntries()) {
            unlink((entry + "/" + kName).c_str());
            rmdir(entry.c_str());
            unlink(entry.c_str());
        }
        console::RequestedConnection = console::Connection{
            c.caller ? console::Transport::kTelnet : console::Transport::kTerminal, nullptr};
        const mode_t before = umask(c.umask);
        const int code = RunForm(Answers("Ada Lane"));
        umask(before);
        ASSERT_EQ(code, 0) << RowText(24);
        const std::string folder = c.caller ? FolderShown() : "";
        const std::string path = c.caller ? folder + "/" + kName : kName;
        struct stat status {};
        ASSERT_EQ(lstat(path.c_str(), &status), 0) << path;
        EXPECT_EQ(status.st_mode & 07777, c.file);
        if (c.caller) {
            ASSERT_EQ(lstat(folder.c_str(), &status), 0);
            EXPECT_EQ(status.st_mode & 07777, c.folder);
        }
    }
}

// Between the folder's mkdir and the rename into it, someone who can write the board's folder
// (no sticky bit) swaps the new folder for a link to another folder, or for a folder of the
// program's user from elsewhere that others may write: the file never goes there, the call
// fails as access denied, and nothing of the call is left in the board's folder.
enum class Swap { SymbolicLink, OpenFolderMovedIn, TheirOwnFileInIt };
Swap Swapping;
std::string Elsewhere;
int SwappingMkdir(const char* path, mode_t mode) {
    const int made = siteapp::kPosixFileCalls.mkdir(path, mode);
    if (made != 0) return made;
    switch (Swapping) {
        case Swap::SymbolicLink:
            rmdir(path);
            if (symlink(Elsewhere.c_str(), path) != 0) ADD_FAILURE() << "symlink";
            break;
        case Swap::OpenFolderMovedIn:
            rmdir(path);
            if (rename(Elsewhere.c_str(), path) != 0) ADD_FAILURE() << "rename";
            break;
        case Swap::TheirOwnFileInIt:
            WriteFileBytes(std::string(path) + "/planted", "x");
            break;
    }
    return 0;
}

TEST_F(CallerFileTest, AFolderSwappedBeforeTheRenameNeverReceivesTheFile) {
    const struct {
        const char* what;
        Swap swap;
    } cases[] = {
        {"a symbolic link to a folder elsewhere", Swap::SymbolicLink},
        {"a folder open to others, moved in from elsewhere", Swap::OpenFolderMovedIn},
        {"the folder, with a file put in it", Swap::TheirOwnFileInIt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Elsewhere = Directory() + "-elsewhere";
        ASSERT_EQ(mkdir(Elsewhere.c_str(), 0777), 0);
        ASSERT_EQ(chmod(Elsewhere.c_str(), 0777), 0);
        Swapping = c.swap;
        siteapp::FileCalls.mkdir = SwappingMkdir;
        EXPECT_EQ(RunForm(Answers("Ada Lane")), 5);
        EXPECT_EQ(RowText(24, 1, 31), "Runtime error 005 at 0008:0006.");
        for (const std::string& entry : DirectoryEntries()) {
            EXPECT_EQ(entry.find(".siteapp-"), std::string::npos) << "temporary left";
            EXPECT_EQ(DirectoryEntries(entry).size(), c.swap == Swap::TheirOwnFileInIt ? 1u : 0u)
                << entry;
            EXPECT_EQ(ReadFileBytes(entry + "/" + kName), std::nullopt);
            unlink((entry + "/planted").c_str());
            if (unlink(entry.c_str()) != 0) rmdir(entry.c_str());
        }
        EXPECT_EQ(DirectoryEntries(Elsewhere), std::vector<std::string>{});
        rmdir(Elsewhere.c_str());
    }
}

int InjectedError = 0;
int FailingMkdir(const char*, mode_t) {
    errno = InjectedError;
    return -1;
}
int FailingRename(const char*, int, const char*) {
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

// A break that is pending at the commit point, or that comes while the new file is named or
// its folder made (signals held then), counts as having come before the rename: exit 255, no
// folder, no file, no temporary.
enum class BreakAt { BeforeTheCommitPoint, NamingTheFile, MakingTheFolder };
int BreakingLink(int fd, const char* path) {
    console::headless::FeedBreak();
    return siteapp::kPosixFileCalls.linkUnnamed(fd, path);
}
int BreakingMkdir(const char* path, mode_t mode) {
    console::headless::FeedBreak();
    return siteapp::kPosixFileCalls.mkdir(path, mode);
}

TEST_F(CallerFileTest, ABreakBeforeTheRenameLeavesNothing) {
    for (BreakAt at :
         {BreakAt::BeforeTheCommitPoint, BreakAt::NamingTheFile, BreakAt::MakingTheFolder}) {
        SCOPED_TRACE(static_cast<int>(at));
        siteapp::FileCalls = siteapp::kPosixFileCalls;
        if (at == BreakAt::NamingTheFile) siteapp::FileCalls.linkUnnamed = BreakingLink;
        if (at == BreakAt::MakingTheFolder) siteapp::FileCalls.mkdir = BreakingMkdir;
        console::headless::Reset();
        console::headless::SetDate(kFormDate);
        for (const std::string& answer : Answers("Ada Lane"))
            console::headless::FeedKeys(answer + "\r");
        if (at == BreakAt::BeforeTheCommitPoint) console::headless::FeedBreak();
        EXPECT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 255);
        EXPECT_EQ(RowText(24, 1, 2), "^C");
        EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
    }
}

}  // namespace
}  // namespace siteapp_test
