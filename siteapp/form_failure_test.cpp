// The form's file failures: what stands at the name, the directory, the disk, and faults
// injected into the host's calls. A failure reports the run-time error, ends with its number,
// shows no closing message, and leaves the earlier file as it was and no temporary behind.
#define _GNU_SOURCE 1
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/headless/headless.h"
#include "siteapp/application_file.h"
#include "siteapp/form_test_support.h"

namespace siteapp_test {
namespace {

using console::headless::RowText;

const std::string kName = "Ovesite.qax";
const std::string kEarlier = "1/1/1990\r\nearlier application\r\n";
const std::vector<std::string> kAnswers = AnswersWithBoardName("Over the Hill");

// The report starts below the form, as the closing message would, and leaves the frame whole:
// the form's rows 3-25 on rows 1-23.
void ExpectReport(const std::string& report) {
    EXPECT_EQ(RowText(24), report);
    EXPECT_EQ(RowText(25), "");
    EXPECT_EQ(console::headless::CharAt(1, 23), 0xC0);  // the bottom border's corner
    EXPECT_EQ(console::headless::CharAt(console::kColumns, 23), 0xD9);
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
int FailingRename(const char*, const char*) {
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

}  // namespace
}  // namespace siteapp_test
