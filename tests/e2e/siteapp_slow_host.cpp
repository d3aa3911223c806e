// siteapp as the end-to-end tests build it, never shipped: the same form, with the same options,
// over a slow disk. One of the form's host calls waits before it does its work, so that a test
// can send a signal or a break at that moment, or swap what the form just made; the disk may
// refuse unnamed files, as some file systems do, so that the form writes a named temporary; and
// the clock may stand still, so that any number of calls finish in one second.
//   SITEAPP_SLOW=file       the flush of the new file (before it has a name)
//   SITEAPP_SLOW=naming     the naming of the unnamed file (signals held from here)
//   SITEAPP_SLOW=folder     just after a caller's folder is made, before it is opened
//   SITEAPP_SLOW=rename     the rename over the name (or into the caller's folder), the commit
//   point SITEAPP_SLOW=directory  the flush of the directory after the rename
//   SITEAPP_SLOW_MARK=path  created when the slow call begins
//   SITEAPP_SLOW_MS=n       how long it waits (default 1500)
//   SITEAPP_REFUSE_UNNAMED=1  O_TMPFILE refused
//   SITEAPP_CLOCK=seconds   the time a caller's folder is named by, in seconds since 1970
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "command_line/connection_options.h"
#include "console/connection.h"
#include "siteapp/application_file.h"
#include "siteapp/application_form.h"

namespace {

constexpr long kDefaultDelayMs = 1500;

bool IsSlow(const char* step) {
    const char* which = std::getenv("SITEAPP_SLOW");
    return which != nullptr && std::strcmp(which, step) == 0;
}

// Marks the moment and waits out the whole delay: a signal's handler cuts a sleep short.
void Delay() {
    if (const char* mark = std::getenv("SITEAPP_SLOW_MARK")) {
        const int markFd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (markFd >= 0) close(markFd);
    }
    const char* ms = std::getenv("SITEAPP_SLOW_MS");
    const long kDelayMs = ms != nullptr ? std::atol(ms) : kDefaultDelayMs;
    timespec until{};
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += kDelayMs / 1000;
    until.tv_nsec += (kDelayMs % 1000) * 1000000;
    if (until.tv_nsec >= 1000000000) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int SlowFsync(int fd) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && IsSlow(S_ISDIR(status.st_mode) ? "directory" : "file")) {
        Delay();
    }
    return siteapp::kPosixFileCalls.fsync(fd);
}

int SlowLinkUnnamed(int fd, const char* path) {
    if (IsSlow("naming")) Delay();
    return siteapp::kPosixFileCalls.linkUnnamed(fd, path);
}

int SlowRename(const char* from, int toDirectory, const char* to) {
    if (IsSlow("rename")) Delay();
    return siteapp::kPosixFileCalls.rename(from, toDirectory, to);
}

int SlowMkdir(const char* path, mode_t mode) {
    const int made = siteapp::kPosixFileCalls.mkdir(path, mode);
    if (made == 0 && IsSlow("folder")) Delay();
    return made;
}

std::time_t StillClock() {
    return static_cast<std::time_t>(std::atoll(std::getenv("SITEAPP_CLOCK")));
}

int RefusingUnnamedOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return siteapp::kPosixFileCalls.open(path, flags, mode);
}

}  // namespace

int main(int argc, char** argv) {
    command_line::TakeConnectionOptions(argc, argv, console::RequestedConnection);
    siteapp::FileCalls.fsync = SlowFsync;
    siteapp::FileCalls.mkdir = SlowMkdir;
    if (std::getenv("SITEAPP_CLOCK") != nullptr) siteapp::FileCalls.time = StillClock;
    siteapp::FileCalls.linkUnnamed = SlowLinkUnnamed;
    siteapp::FileCalls.rename = SlowRename;
    if (std::getenv("SITEAPP_REFUSE_UNNAMED") != nullptr)
        siteapp::FileCalls.open = RefusingUnnamedOpen;
    siteapp::RunApplicationForm();
}
