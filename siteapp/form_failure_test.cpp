// The form's file failures: what stands at the name, the directory, the disk, and faults
// injected into the host's calls. A failure reports the run-time error, ends with its number,
// shows no closing message, and leaves the earlier file as it was and no temporary behind.
#define _GNU_SOURCE 1
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console/headless/headless.h"
#include "siteapp/application_file.h"
#include "siteapp/application_form.h"
#include "siteapp/form_test_support.h"

namespace siteapp_test {
namespace {

using console::headless::RowText;

const std::string kName = "Ovesite.qax";
const std::string kEarlier = "1/1/1990\r\nearlier application\r\n";
const std::vector<std::string> kAnswers = AnswersWithBoardName("Over the Hill");

// The report is written where the last Enter left the cursor, as every run-time error report
// is: column 1 of the form's bottom border, which its line end then scrolls up with the rest of
// the form (the form's rows 2-25 on rows 1-24).
void ExpectReport(const std::string& report) {
    using console::headless::CharAt;
    const int length = static_cast<int>(report.size());
    EXPECT_EQ(RowText(24, 1, length), report);
    EXPECT_EQ(CharAt(length + 1, 24), 0xC4);  // the rest of the border
    EXPECT_EQ(CharAt(console::kColumns, 24), 0xD9);
    EXPECT_EQ(CharAt(1, 23), 0xB3);  // the notes block's last row above it
    EXPECT_EQ(RowText(25), "");
    EXPECT_EQ(console::Console.cursorColumn, 1);
    EXPECT_EQ(console::Console.cursorRow, 25);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(RowText(row).find("Send your application"), std::string::npos) << row;
    }
}

using FileFailureTest = FormDirectoryTest;

TEST_F(FileFailureTest, ReadOnlyFileOfTheNameIsAccessDenied) {
    WriteFileBytes(kName, kEarlier);
    ASSERT_EQ(chmod(kName.c_str(), 0444), 0);
    EXPECT_EQ(RunForm(kAnswers), 5);
    ExpectReport("Runtime error 005 at 0008:0001.");
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
}

TEST_F(FileFailureTest, DirectoryOfTheNameIsAccessDenied) {
    ASSERT_EQ(mkdir(kName.c_str(), 0755), 0);
    WriteFileBytes(kName + "/inside", "kept");
    EXPECT_EQ(RunForm(kAnswers), 5);
    ExpectReport("Runtime error 005 at 0008:0001.");
    EXPECT_EQ(DirectoryEntries(kName), std::vector<std::string>{"inside"});
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
}

TEST_F(FileFailureTest, RemovedCurrentDirectoryIsPathNotFound) {
    ASSERT_EQ(mkdir("gone", 0755), 0);
    ASSERT_EQ(chdir("gone"), 0);
    ASSERT_EQ(rmdir((Directory() + "/gone").c_str()), 0);
    EXPECT_EQ(RunForm(kAnswers), 3);
    ExpectReport("Runtime error 003 at 0008:0002.");
    ASSERT_EQ(chdir(Directory().c_str()), 0);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
}

TEST_F(FileFailureTest, SeparatorInThePrefixKeepsTheFileInTheCurrentDirectory) {
    ASSERT_EQ(mkdir("a", 0755), 0);
    const std::vector<std::string> answers = AnswersWithBoardName("a/b");
    ASSERT_EQ(RunForm(answers), 0);
    EXPECT_EQ(DirectoryEntries("a"), std::vector<std::string>{});
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{"a", "a_bsite.qax"}));
    EXPECT_EQ(ReadFileBytes("a_bsite.qax"), ExpectedFileBytes(answers));
}

TEST_F(FileFailureTest, SymbolicLinkAtTheNameIsReplacedNotFollowed) {
    ASSERT_EQ(mkdir("elsewhere", 0755), 0);
    WriteFileBytes("elsewhere/precious", kEarlier);
    ASSERT_EQ(symlink("elsewhere/precious", kName.c_str()), 0);
    ASSERT_EQ(RunForm(kAnswers), 0);
    EXPECT_EQ(ReadFileBytes("elsewhere/precious"), kEarlier);
    struct stat status {};
    ASSERT_EQ(lstat(kName.c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_EQ(ReadFileBytes(kName), ExpectedFileBytes(kAnswers));
}

TEST_F(FileFailureTest, DanglingSymbolicLinkCreatesNothingAtItsTarget) {
    ASSERT_EQ(symlink("planted-target", kName.c_str()), 0);
    ASSERT_EQ(RunForm(kAnswers), 0);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
    EXPECT_EQ(ReadFileBytes(kName), ExpectedFileBytes(kAnswers));
}

// A small file system of its own, mounted over the test's directory in a mount namespace of
// the test's process; skipped where the test may not mount.
class SmallDiskTest : public FormDirectoryTest {
  protected:
    void SetUp() override {
        FormDirectoryTest::SetUp();
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            GTEST_SKIP() << "no mount namespace: " << std::strerror(errno);
        }
        if (mount("tmpfs", Directory().c_str(), "tmpfs", 0, "size=8k,mode=0755") != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        }
        mounted_ = true;
        ASSERT_EQ(chdir(Directory().c_str()), 0);  // onto the new file system
    }
    void TearDown() override {
        if (mounted_) {
            EXPECT_EQ(chdir("/"), 0);
            EXPECT_EQ(umount2(Directory().c_str(), MNT_DETACH), 0);
        }
        FormDirectoryTest::TearDown();
    }
    void MakeReadOnly() {
        ASSERT_EQ(mount(nullptr, Directory().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
            << std::strerror(errno);
    }

  private:
    bool mounted_ = false;
};

TEST_F(SmallDiskTest, FullDiskIsADiskWriteErrorAndKeepsTheEarlierFile) {
    WriteFileBytes(kName, kEarlier);                   // one page of the two
    WriteFileBytes("filler", std::string(4096, 'f'));  // the other
    EXPECT_EQ(RunForm(kAnswers), 101);
    ExpectReport("Runtime error 101 at 0008:0003.");
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
    EXPECT_EQ(DirectoryEntries(), (std::vector<std::string>{kName, "filler"}));
}

TEST_F(SmallDiskTest, ReadOnlyFileSystemIsWriteProtected) {
    WriteFileBytes(kName, kEarlier);
    MakeReadOnly();
    EXPECT_EQ(RunForm(kAnswers), 150);
    ExpectReport("Runtime error 150 at 0008:0001.");
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
}

TEST_F(SmallDiskTest, ReadOnlyFileSystemWithoutTheFileIsWriteProtected) {
    MakeReadOnly();
    EXPECT_EQ(RunForm(kAnswers), 150);
    ExpectReport("Runtime error 150 at 0008:0002.");
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{});
}

// Faults injected into one host call: the call fails as the host would, with this errno.
enum class Faulty { Open, Write, ShortWriteThenFail, WriteStoresNothing, Fsync, Close, Rename };

struct FaultCase {
    const char* what;
    Faulty call;
    int hostError;
    int number;
    const char* report;
};

int InjectedError = 0;
bool ShortWriteDone = false;

int FailingOpen(const char*, int, mode_t) {
    errno = InjectedError;
    return -1;
}
ssize_t FailingWrite(int, const void*, size_t) {
    errno = InjectedError;
    return -1;
}
// Stores part of the bytes once, as a nearly full disk does, then fails.
ssize_t ShortThenFailingWrite(int fd, const void* bytes, size_t count) {
    if (!ShortWriteDone) {
        ShortWriteDone = true;
        return siteapp::kPosixFileCalls.write(fd, bytes, count / 2);
    }
    errno = InjectedError;
    return -1;
}
ssize_t NothingStoredWrite(int, const void*, size_t) {
    return 0;
}
int FailingFsync(int) {
    errno = InjectedError;
    return -1;
}
int FailingClose(int fd) {
    siteapp::kPosixFileCalls.close(fd);
    errno = InjectedError;
    return -1;
}
int FailingRename(const char*, int, const char*) {
    errno = InjectedError;
    return -1;
}

class InjectedFaultTest : public FormDirectoryTest,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(InjectedFaultTest, ReportsTheErrorAndLeavesTheEarlierFileAlone) {
    const FaultCase& c = GetParam();
    WriteFileBytes(kName, kEarlier);
    InjectedError = c.hostError;
    ShortWriteDone = false;
    switch (c.call) {
        case Faulty::Open:
            siteapp::FileCalls.open = FailingOpen;
            break;
        case Faulty::Write:
            siteapp::FileCalls.write = FailingWrite;
            break;
        case Faulty::ShortWriteThenFail:
            siteapp::FileCalls.write = ShortThenFailingWrite;
            break;
        case Faulty::WriteStoresNothing:
            siteapp::FileCalls.write = NothingStoredWrite;
            break;
        case Faulty::Fsync:
            siteapp::FileCalls.fsync = FailingFsync;
            break;
        case Faulty::Close:
            siteapp::FileCalls.close = FailingClose;
            break;
        case Faulty::Rename:
            siteapp::FileCalls.rename = FailingRename;
            break;
    }
    EXPECT_EQ(RunForm(kAnswers), c.number);
    ExpectReport(c.report);
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(
    Faults, InjectedFaultTest,
    ::testing::Values(
        FaultCase{"TooManyOpenFiles", Faulty::Open, EMFILE, 4, "Runtime error 004 at 0008:0002."},
        FaultCase{"SystemFileTableFull", Faulty::Open, ENFILE, 4,
                  "Runtime error 004 at 0008:0002."},
        FaultCase{"DirectoryNotWritable", Faulty::Open, EACCES, 5,
                  "Runtime error 005 at 0008:0002."},
        FaultCase{"NoInodesLeft", Faulty::Open, ENOSPC, 101, "Runtime error 101 at 0008:0002."},
        FaultCase{"DriveNotReady", Faulty::Open, ENOMEDIUM, 152, "Runtime error 152 at 0008:0002."},
        FaultCase{"FullDisk", Faulty::Write, ENOSPC, 101, "Runtime error 101 at 0008:0003."},
        FaultCase{"FullQuota", Faulty::Write, EDQUOT, 101, "Runtime error 101 at 0008:0003."},
        FaultCase{"ShortWriteThenFullDisk", Faulty::ShortWriteThenFail, ENOSPC, 101,
                  "Runtime error 101 at 0008:0003."},
        FaultCase{"WriteStoresNothing", Faulty::WriteStoresNothing, 0, 101,
                  "Runtime error 101 at 0008:0003."},
        FaultCase{"DeviceWriteFault", Faulty::Write, EIO, 160, "Runtime error 160 at 0008:0003."},
        FaultCase{"FlushFails", Faulty::Fsync, EIO, 160, "Runtime error 160 at 0008:0004."},
        FaultCase{"CloseFails", Faulty::Close, EIO, 160, "Runtime error 160 at 0008:0005."},
        FaultCase{"CloseFindsDiskFull", Faulty::Close, ENOSPC, 101,
                  "Runtime error 101 at 0008:0005."},
        FaultCase{"RenameDenied", Faulty::Rename, EACCES, 5, "Runtime error 005 at 0008:0006."},
        FaultCase{"RenameUnlistedError", Faulty::Rename, EXDEV, 5,
                  "Runtime error 005 at 0008:0006."},
        FaultCase{"WriteUnlistedError", Faulty::Write, EBADF, 101,
                  "Runtime error 101 at 0008:0003."}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

// Signals may interrupt the calls; they are tried again, not reported.
TEST_F(FileFailureTest, InterruptedCallsAreRetried) {
    static int interruptions;
    interruptions = 0;
    siteapp::FileCalls.write = [](int fd, const void* bytes, size_t count) -> ssize_t {
        if (interruptions++ < 2) {
            errno = EINTR;
            return -1;
        }
        return siteapp::kPosixFileCalls.write(fd, bytes, count);
    };
    siteapp::FileCalls.open = [](const char* path, int flags, mode_t mode) {
        if (interruptions++ < 1) {
            errno = EINTR;
            return -1;
        }
        return siteapp::kPosixFileCalls.open(path, flags, mode);
    };
    ASSERT_EQ(RunForm(kAnswers), 0);
    EXPECT_EQ(ReadFileBytes(kName), ExpectedFileBytes(kAnswers));
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
}

// A break that is pending once the last answer is in, checked just before the rename: the new
// file is abandoned and the run ends as on break, so exit code 255 means no new file.
TEST_F(FileFailureTest, BreakBeforeTheCommitPointAbandonsTheNewFile) {
    WriteFileBytes(kName, kEarlier);
    console::headless::Reset();
    console::headless::SetDate(kFormDate);
    for (const std::string& answer : kAnswers)
        console::headless::FeedKeys(answer + "\r");
    console::headless::FeedBreak();
    EXPECT_EQ(console::headless::RunProgram(siteapp::RunApplicationForm), 255);
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
    EXPECT_EQ(RowText(24, 1, 2), "^C");
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(RowText(row).find("Send your application"), std::string::npos) << row;
    }
}

// Where the host refuses an unnamed file, or cannot name one (no /proc), the new file is written
// under an exclusive temporary instead; a failure there removes it as well.
enum class Refused { UnnamedFile, NamingIt };

int RefusingOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return siteapp::kPosixFileCalls.open(path, flags, mode);
}
int RefusingLink(int, const char*) {
    errno = ENOENT;
    return -1;
}
std::vector<std::string> RenamedFrom;
int RecordingRename(const char* from, int toDirectory, const char* to) {
    RenamedFrom.push_back(from);
    return siteapp::kPosixFileCalls.rename(from, toDirectory, to);
}

class FallbackTest : public FormDirectoryTest, public ::testing::WithParamInterface<Refused> {
  protected:
    void SetUp() override {
        FormDirectoryTest::SetUp();
        if (GetParam() == Refused::UnnamedFile) siteapp::FileCalls.open = RefusingOpen;
        if (GetParam() == Refused::NamingIt) siteapp::FileCalls.linkUnnamed = RefusingLink;
        RenamedFrom.clear();
    }
};

TEST_P(FallbackTest, WritesThroughAnExclusiveTemporary) {
    WriteFileBytes(kName, kEarlier);
    ASSERT_EQ(chmod(kName.c_str(), 0600), 0);
    siteapp::FileCalls.rename = RecordingRename;
    ASSERT_EQ(RunForm(kAnswers), 0);
    EXPECT_EQ(ReadFileBytes(kName), ExpectedFileBytes(kAnswers));
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
    ASSERT_EQ(RenamedFrom.size(), 1u);
    EXPECT_TRUE(siteapp::IsOwnTemporaryName(RenamedFrom[0].c_str())) << RenamedFrom[0];
    EXPECT_TRUE(RenamedFrom[0].starts_with(".siteapp-" + std::to_string(getpid()) + "-"));
    struct stat status {};
    ASSERT_EQ(stat(kName.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_P(FallbackTest, AFailureRemovesTheTemporary) {
    WriteFileBytes(kName, kEarlier);
    InjectedError = EIO;
    siteapp::FileCalls.fsync = FailingFsync;
    EXPECT_EQ(RunForm(kAnswers), 160);
    ExpectReport("Runtime error 160 at 0008:0004.");
    EXPECT_EQ(ReadFileBytes(kName), kEarlier);
    EXPECT_EQ(DirectoryEntries(), std::vector<std::string>{kName});
}

INSTANTIATE_TEST_SUITE_P(Refusals, FallbackTest,
                         ::testing::Values(Refused::UnnamedFile, Refused::NamingIt),
                         [](const ::testing::TestParamInfo<Refused>& info) {
                             return std::string(info.param == Refused::UnnamedFile ? "UnnamedFile"
                                                                                   : "NamingIt");
                         });

// Until it has the earlier file's bits, the new file is the owner's alone: nobody can open it
// under the wider bits of a fresh file and read the answers as they are written.
std::vector<mode_t> CreationModes;
int RecordingOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) CreationModes.push_back(mode);
    return siteapp::kPosixFileCalls.open(path, flags, mode);
}

TEST_F(FileFailureTest, AFileTakingAnEarlierModeIsCreatedOwnerOnly) {
    WriteFileBytes(kName, kEarlier);
    ASSERT_EQ(chmod(kName.c_str(), 0640), 0);
    CreationModes.clear();
    siteapp::FileCalls.open = RecordingOpen;
    ASSERT_EQ(RunForm(kAnswers), 0);
    EXPECT_EQ(CreationModes, std::vector<mode_t>{0600});
    struct stat status {};
    ASSERT_EQ(stat(kName.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

// A run killed outright leaves its temporary, and nobody holds its writer's lock: the next run
// removes it, whatever its process id says here. A temporary whose writer holds the lock stays,
// and so does everything not exactly of our naming.
TEST_F(FileFailureTest, TemporaryNobodyHoldsIsRemoved) {
    const std::string pid = std::to_string(getppid());
    const std::vector<std::string> abandoned = {".siteapp-" + pid + "-0.tmp",
                                                ".siteapp-4194303-12.tmp"};
    const std::string held = ".siteapp-4194303-1.tmp";
    const std::vector<std::string> notOurs = {
        ".siteapp-notes.tmp",          ".siteapp--0.tmp",
        "siteapp-" + pid + "-0.tmp",   ".siteapp-0" + pid + "-0.tmp",
        ".siteapp-" + pid + "-01.tmp", ".siteapp-0-0.tmp",
        ".siteapp-" + pid + "-0.tmp~", ".siteapp-+" + pid + "-0.tmp"};
    for (const std::string& name : abandoned)
        WriteFileBytes(name, "half a file");
    for (const std::string& name : notOurs)
        WriteFileBytes(name, "not ours to remove");
    WriteFileBytes(held, "being written");
    const int writer = open(held.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(mkdir(".siteapp-4194303-2.tmp", 0755), 0);
    EXPECT_EQ(RunForm(kAnswers), 0);
    close(writer);
    std::vector<std::string> want = notOurs;
    want.push_back(held);
    want.push_back(".siteapp-4194303-2.tmp");  // not a file
    want.push_back(kName);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(DirectoryEntries(), want);
}

}  // namespace
}  // namespace siteapp_test
