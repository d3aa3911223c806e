// Writes the application file through a temporary and a rename, and reports what fails.
#include "siteapp/application_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "console/console.h"
#include "siteapp/file_errors.h"

namespace siteapp {
namespace {

int PosixLstat(const char* path, struct stat* status) {
    return ::lstat(path, status);
}
int PosixAccess(const char* path, int mode) {
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}
int PosixOpen(const char* path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t PosixWrite(int fd, const void* bytes, size_t count) {
    return ::write(fd, bytes, count);
}
int PosixFsync(int fd) {
    return ::fsync(fd);
}
int PosixClose(int fd) {
    return ::close(fd);
}
int PosixRename(const char* from, const char* to) {
    return ::rename(from, to);
}
int PosixUnlink(const char* path) {
    return ::unlink(path);
}

constexpr int kTemporaryTries = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file

// The file being written: its temporary name and descriptor, kept so a failure can undo it.
struct FileInProgress {
    char temporaryName[48];
    int fd;
};

char FileBytes[kApplicationFileMax];

void Append(char* bytes, int& count, std::string_view text) {
    for (char character : text)
        bytes[count++] = character;
    bytes[count++] = '\r';
    bytes[count++] = '\n';
}

[[noreturn]] void Fail(FileInProgress& file, FileStep step, int hostError) {
    if (file.fd >= 0) FileCalls.close(file.fd);
    if (file.temporaryName[0] != '\0') FileCalls.unlink(file.temporaryName);
    // The last Enter left the cursor on the form's bottom border: start the report below it,
    // as the closing message does, rather than over the frame.
    console::WriteText("\r\n");
    console::ReportRuntimeError(RuntimeErrorNumber(step, hostError), kFileErrorSegment,
                                FailingOffset(step));
}

// A directory or a read-only file at the name is refused, as the PC refused it (error 5); as
// root, whom the host lets write anything, a file with no write bit still counts as read-only.
void CheckName(FileInProgress& file, const FileNameText& name) {
    struct stat status {};
    if (FileCalls.lstat(name.text, &status) != 0) {
        if (errno == ENOENT) return;
        Fail(file, FileStep::CheckName, errno);
    }
    if (S_ISDIR(status.st_mode)) Fail(file, FileStep::CheckName, EISDIR);
    if (!S_ISREG(status.st_mode)) return;  // a link or the like: replaced by the rename
    if ((status.st_mode & 0222) == 0) Fail(file, FileStep::CheckName, EACCES);
    if (FileCalls.access(name.text, W_OK) != 0) Fail(file, FileStep::CheckName, errno);
}

void CreateTemporary(FileInProgress& file) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    const long pid = static_cast<long>(::getpid());
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
        std::snprintf(file.temporaryName, sizeof file.temporaryName, ".siteapp-%ld-%d.tmp", pid,
                      attempt);
        const int fd = FileCalls.open(file.temporaryName, kFlags, kNewFileMode);
        if (fd >= 0) {
            file.fd = fd;
            return;
        }
        const int error = errno;
        if (error == EINTR) {
            --attempt;
            continue;
        }
        if (error != EEXIST) {
            file.temporaryName[0] = '\0';  // nothing was made
            Fail(file, FileStep::CreateTemporary, error);
        }
    }
    file.temporaryName[0] = '\0';
    Fail(file, FileStep::CreateTemporary, EEXIST);
}

void WriteAll(FileInProgress& file, const char* bytes, int count) {
    while (count > 0) {
        const ssize_t written = FileCalls.write(file.fd, bytes, static_cast<size_t>(count));
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail(file, FileStep::Write, errno);
        }
        if (written == 0) Fail(file, FileStep::Write, ENOSPC);  // stored nothing: a full disk
        bytes += written;
        count -= static_cast<int>(written);
    }
}

// Best effort: the rename is done and the file complete whether or not the directory's entry
// reaches the disk now.
void FlushDirectory() {
    const int fd = FileCalls.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return;
    FileCalls.fsync(fd);
    FileCalls.close(fd);
}

}  // namespace

const HostFileCalls kPosixFileCalls = {PosixLstat, PosixAccess, PosixOpen,   PosixWrite,
                                       PosixFsync, PosixClose,  PosixRename, PosixUnlink};
HostFileCalls FileCalls = kPosixFileCalls;

int FormApplicationFileBytes(const DateText& date, const AnswerList& answers, char* bytes) {
    int count = 0;
    Append(bytes, count, View(date));
    for (const AnswerText& answer : answers)
        Append(bytes, count, View(answer));
    return count;
}

void WriteApplicationFile(const FileNameText& name, const DateText& date,
                          const AnswerList& answers) {
    FileInProgress file{{}, -1};
    CheckName(file, name);
    CreateTemporary(file);
    WriteAll(file, FileBytes, FormApplicationFileBytes(date, answers, FileBytes));
    if (FileCalls.fsync(file.fd) != 0) Fail(file, FileStep::Flush, errno);
    const int fd = file.fd;
    file.fd = -1;  // closed below, whatever close says
    // Linux has closed the descriptor even when close is interrupted, and the bytes are flushed.
    if (FileCalls.close(fd) != 0 && errno != EINTR) Fail(file, FileStep::Close, errno);
    if (FileCalls.rename(file.temporaryName, name.text) != 0) Fail(file, FileStep::Replace, errno);
    FlushDirectory();
}

}  // namespace siteapp
