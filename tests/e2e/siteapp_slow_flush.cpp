// siteapp as the end-to-end tests build it, never shipped: the same form over a slow disk. The
// form's flush (fsync through its host-call table) of the new file, or of the directory after the
// rename, waits before it flushes, so that a test can break in at that moment; and the disk may
// refuse unnamed files, as some file systems do, so that the form writes a named temporary.
//   SITEAPP_SLOW_FLUSH=file|directory  which flush is slow
//   SITEAPP_FLUSH_MARK=path            created when the slow flush begins
//   SITEAPP_REFUSE_UNNAMED=1           O_TMPFILE refused
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "siteapp/application_file.h"
#include "siteapp/application_form.h"

namespace {

constexpr long kDelayMs = 1500;

bool IsSlow(int fd) {
    const char* which = std::getenv("SITEAPP_SLOW_FLUSH");
    if (which == nullptr) return false;
    struct stat status {};
    if (fstat(fd, &status) != 0) return false;
    const bool directory = S_ISDIR(status.st_mode);
    return std::strcmp(which, directory ? "directory" : "file") == 0;
}

// Waits out the whole delay: a signal's handler cuts a sleep short.
void Delay() {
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
    if (IsSlow(fd)) {
        if (const char* mark = std::getenv("SITEAPP_FLUSH_MARK")) {
            const int markFd = open(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (markFd >= 0) close(markFd);
        }
        Delay();
    }
    return siteapp::kPosixFileCalls.fsync(fd);
}

int RefusingUnnamedOpen(const char* path, int flags, mode_t mode) {
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return siteapp::kPosixFileCalls.open(path, flags, mode);
}

}  // namespace

int main() {
    siteapp::FileCalls.fsync = SlowFsync;
    if (std::getenv("SITEAPP_REFUSE_UNNAMED") != nullptr)
        siteapp::FileCalls.open = RefusingUnnamedOpen;
    siteapp::RunApplicationForm();
}
