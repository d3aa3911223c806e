// Writes the application file through an unnamed (or, where refused, a temporary) file and a
// rename, keeps exit code and file in agreement around that rename, and reports what fails.
#include "siteapp/application_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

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
int PosixFchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}
ssize_t PosixWrite(int fd, const void* bytes, size_t count) {
    return ::write(fd, bytes, count);
}
int PosixFsync(int fd) {
    return ::fsync(fd);
}
// Linking by descriptor needs a capability most users lack (ENOENT then); the descriptor's entry
// under /proc does the same for anyone.
int PosixLinkUnnamed(int fd, const char* path) {
    if (::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return -1;
    char procEntry[32];
    std::snprintf(procEntry, sizeof procEntry, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, procEntry, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}
int PosixClose(int fd) {
    return ::close(fd);
}
int PosixRename(const char* from, int toDirectory, const char* to) {
    return ::renameat(AT_FDCWD, from, toDirectory, to);
}
int PosixUnlink(const char* path) {
    return ::unlink(path);
}
int PosixMkdir(const char* path, mode_t mode) {
    return ::mkdir(path, mode);
}
std::time_t PosixTime() {
    return std::time(nullptr);
}

constexpr int kTemporaryTries = 100;
constexpr mode_t kNewFileMode = 0666;  // less the umask, as any new file
// A caller's answers are for the board's operator alone, whatever umask the service runs under.
constexpr mode_t kCallerFileMode = 0600;
constexpr mode_t kCallerFolderMode = 0700;
constexpr mode_t kCallerUmask = 0077;
// Calls that take the name a call chose in the moment before it (an EEXIST from mkdir though
// the name looked free): far more than finish together on any board, fewer than a host that
// always says EEXIST would keep the form turning.
constexpr int kFolderRacesMax = 100000;
// A file that will take bits of its own starts owner-only, so that nobody can open it under
// wider bits before they are set.
constexpr mode_t kOwnerOnlyMode = 0600;
// setuid, setgid and sticky are not taken over: the form's file is never a program.
constexpr mode_t kPermissionBits = 0777;
constexpr std::string_view kTemporaryLead = ".siteapp-";
constexpr std::string_view kTemporaryEnd = ".tmp";

// The file being written: its descriptor and, once it has one, its temporary name, kept so that
// a failure or a break can undo it. lockFd is a second descriptor of the same open file, which
// keeps the writer's lock from the file's creation to the rename, past the close of fd, and tells
// the file from any other put at its name. A caller's folder, once made and checked as ours,
// is held open by folderFd and removed on a failure.
struct FileInProgress {
    char temporaryName[48];
    int fd;
    int lockFd;
    int folderFd;
    CallFolderText folder;
};

// The mode the new file takes: bits of its own (the replaced file's permission bits, or a
// caller's owner-only ones), or the host's default.
struct NewFileMode {
    bool setsBits;
    mode_t bits;
};

// A 17-character date line and 23 lines of 255 characters, each with its line end.
constexpr int kApplicationFileMax = kDateStampMax + 2 + kAnswerCount * (kAnswerMax + 2);

char FileBytes[kApplicationFileMax];

void Append(char* bytes, int& count, std::string_view text) {
    for (char character : text)
        bytes[count++] = character;
    bytes[count++] = '\r';
    bytes[count++] = '\n';
}

// The file's exact bytes into bytes (room for kApplicationFileMax); returns their count.
int FormApplicationFileBytes(const DateText& date, const AnswerList& answers, char* bytes) {
    int count = 0;
    Append(bytes, count, View(date));
    for (const AnswerText& answer : answers)
        Append(bytes, count, View(answer));
    return count;
}

// A temporary name from now on, or none: an abrupt end (a second break) removes what it names.
void KeepTemporaryName(FileInProgress& file, bool made) {
    if (!made) file.temporaryName[0] = '\0';
    console::RemoveOnAbruptEnd(made ? file.temporaryName : nullptr);
}

// The lock says the temporary is being written: another run (in another PID namespace, on another
// host sharing the folder) judges ours abandoned only when it can take the lock itself. False
// when another run holds it already.
bool LockNewFile(FileInProgress& file) {
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) return false;
    file.lockFd = ::fcntl(file.fd, F_DUPFD_CLOEXEC, 0);  // kept where there are no locks too
    return true;
}

void ReleaseLock(FileInProgress& file) {
    if (file.lockFd >= 0) ::close(file.lockFd);
    file.lockFd = -1;
}

// The folder is empty until the rename: rmdir removes nothing else.
void RemoveFolder(FileInProgress& file) {
    if (file.folderFd >= 0) ::close(file.folderFd);
    file.folderFd = -1;
    if (file.folder.length > 0) ::rmdir(file.folder.text);
    file.folder = CallFolderText{};
}

void Abandon(FileInProgress& file) {
    if (file.fd >= 0) FileCalls.close(file.fd);
    file.fd = -1;
    if (file.temporaryName[0] != '\0') FileCalls.unlink(file.temporaryName);
    ReleaseLock(file);
    KeepTemporaryName(file, false);
    RemoveFolder(file);
}

// The report goes where the cursor stands, as every run-time error report does.
[[noreturn]] void Fail(FileInProgress& file, FileStep step, int hostError) {
    Abandon(file);
    console::ReleaseBreaks();
    console::ReportRuntimeError(RuntimeErrorNumber(step, hostError), kFileErrorSegment,
                                FailingOffset(step));
}

// A temporary of ours that a run ended outright (SIGKILL, a power cut) left: nobody holds its
// writer's lock. Removed only while this run holds that lock, and only if the name still is that
// file.
void RemoveIfAbandoned(int directory, const char* name) {
    const int fd = ::openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat opened {
    }, named{};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        FileCalls.unlink(name);
    }
    ::close(fd);
}

// Best effort; the steps after this one report a faulty directory.
void RemoveStaleTemporaries() {
    DIR* directory = ::opendir(".");
    if (directory == nullptr) return;
    while (const dirent* entry = ::readdir(directory)) {
        if (IsOwnTemporaryName(entry->d_name)) RemoveIfAbandoned(::dirfd(directory), entry->d_name);
    }
    ::closedir(directory);
}

// A directory or a read-only file at the name is refused, as the PC refused it (error 5); as
// root, whom the host lets write anything, a file with no write bit still counts as read-only.
NewFileMode CheckName(FileInProgress& file, const FileNameText& name) {
    struct stat status {};
    if (FileCalls.lstat(name.text, &status) != 0) {
        if (errno == ENOENT) return {false, 0};
        Fail(file, FileStep::CheckName, errno);
    }
    if (S_ISDIR(status.st_mode)) Fail(file, FileStep::CheckName, EISDIR);
    if (!S_ISREG(status.st_mode)) return {false, 0};  // a link or the like: replaced by the rename
    if ((status.st_mode & 0222) == 0) Fail(file, FileStep::CheckName, EACCES);
    if (FileCalls.access(name.text, W_OK) != 0) Fail(file, FileStep::CheckName, errno);
    return {true, status.st_mode & kPermissionBits};
}

mode_t CreationMode(NewFileMode mode) {
    return mode.setsBits ? kOwnerOnlyMode : kNewFileMode;
}

void GiveMode(FileInProgress& file, NewFileMode mode) {
    if (!mode.setsBits) return;  // open gave it 0666 less the umask
    if (FileCalls.fchmod(file.fd, mode.bits) != 0) Fail(file, FileStep::CreateTemporary, errno);
}

// False where no unnamed file could be made. Refusals (an older kernel, a file system without
// them) and real faults look alike here (a removed directory gives EPERM), so the named way is
// tried next and reports the fault as the host names it there.
bool CreateUnnamed(FileInProgress& file, NewFileMode mode) {
    for (;;) {
        const int fd = FileCalls.open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, CreationMode(mode));
        if (fd >= 0) {
            file.fd = fd;
            LockNewFile(file);  // nobody else can see it yet
            GiveMode(file, mode);
            return true;
        }
        if (errno != EINTR) return false;
    }
}

// The temporary's name is still the file fd writes (no other run removed it meanwhile).
bool StillNamed(const FileInProgress& file) {
    struct stat opened {
    }, named{};
    return ::fstat(file.fd, &opened) == 0 &&
           ::fstatat(AT_FDCWD, file.temporaryName, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == opened.st_dev && named.st_ino == opened.st_ino;
}

void FormTemporaryName(FileInProgress& file, int attempt) {
    std::snprintf(file.temporaryName, sizeof file.temporaryName, "%.*s%ld-%d%.*s",
                  static_cast<int>(kTemporaryLead.size()), kTemporaryLead.data(),
                  static_cast<long>(::getpid()), attempt, static_cast<int>(kTemporaryEnd.size()),
                  kTemporaryEnd.data());
}

// Signals wait while the file is made, so that a break cannot come between its creation and
// the note that an abrupt end removes it.
void CreateTemporary(FileInProgress& file, NewFileMode mode) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
        FormTemporaryName(file, attempt);
        console::HoldBreaks();
        const int fd = FileCalls.open(file.temporaryName, kFlags, CreationMode(mode));
        const int error = errno;
        KeepTemporaryName(file, fd >= 0);  // nothing was made under it on a failure
        console::ReleaseBreaks();
        if (fd >= 0) {
            file.fd = fd;
            if (LockNewFile(file) && StillNamed(file)) {
                GiveMode(file, mode);
                return;
            }
            // Another run took it for abandoned in the moment before the lock: theirs to remove.
            file.temporaryName[0] = '\0';
            Abandon(file);
            continue;
        }
        if (error == EINTR) {
            --attempt;
            continue;
        }
        if (error != EEXIST) Fail(file, FileStep::CreateTemporary, error);
    }
    Fail(file, FileStep::CreateTemporary, EEXIST);
}

// False where the host cannot name an unnamed file after all (no /proc, no hard links).
bool NameUnnamed(FileInProgress& file) {
    for (int attempt = 0; attempt < kTemporaryTries; ++attempt) {
        FormTemporaryName(file, attempt);
        if (FileCalls.linkUnnamed(file.fd, file.temporaryName) == 0) {
            KeepTemporaryName(file, true);
            return true;
        }
        const int error = errno;
        file.temporaryName[0] = '\0';
        if (error == EINTR) {
            --attempt;
            continue;
        }
        if (error == ENOENT || error == EPERM || error == EOPNOTSUPP) return false;
        if (error != EEXIST) Fail(file, FileStep::Replace, error);
    }
    Fail(file, FileStep::Replace, EEXIST);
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

void WriteAndFlush(FileInProgress& file, const char* bytes, int count) {
    WriteAll(file, bytes, count);
    if (FileCalls.fsync(file.fd) != 0) Fail(file, FileStep::Flush, errno);
}

bool NameTaken(const std::tm& utc, int64_t number) {
    struct stat status {};
    return FileCalls.lstat(FormCallFolderName(utc, number).text, &status) == 0;
}

// The first free number of the second from `from` on, or kCallsInOneSecond where none is. Calls
// take a second's numbers one after another, so the taken ones run unbroken from the first: the
// search doubles its step until it finds a free one, then halves the gap back to the first. So a
// thousand calls in one second, or a million names made beforehand by someone else, cost a call
// a few dozen looks, not one a name.
int64_t FirstFreeNumber(const std::tm& utc, int64_t from) {
    if (!NameTaken(utc, from)) return from;
    int64_t taken = from, free = kCallsInOneSecond;
    for (int64_t step = 1; from + step < kCallsInOneSecond; step *= 2) {
        if (!NameTaken(utc, from + step)) {
            free = from + step;
            break;
        }
        taken = from + step;
    }
    while (free - taken > 1) {
        const int64_t middle = taken + (free - taken) / 2;
        if (NameTaken(utc, middle)) {
            taken = middle;
        } else {
            free = middle;
        }
    }
    return free;
}

// Ours and just made: a directory of the program's user that nobody else may open or write (so
// nobody else can move it elsewhere once the file is in it), in the current directory, empty. A
// name swapped meanwhile for a link fails the open (O_NOFOLLOW); for another's folder, one
// moved in from elsewhere or one already in use, this.
bool IsFolderJustMade(int folderFd) {
    struct stat folder {
    }, parent{}, here{};
    if (::fstat(folderFd, &folder) != 0 || !S_ISDIR(folder.st_mode) ||
        folder.st_uid != ::geteuid() || (folder.st_mode & kCallerUmask) != 0 ||
        ::fstatat(folderFd, "..", &parent, 0) != 0 || ::stat(".", &here) != 0 ||
        parent.st_dev != here.st_dev || parent.st_ino != here.st_ino) {
        return false;
    }
    const int listFd = ::fcntl(folderFd, F_DUPFD_CLOEXEC, 0);
    DIR* entries = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (entries == nullptr) {
        if (listFd >= 0) ::close(listFd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..") empty = false;
    }
    ::closedir(entries);
    return empty;
}

// Opens the folder just made under name and keeps it in file, so that the file is renamed into
// it through the descriptor, whatever becomes of the name.
void OpenCallFolder(FileInProgress& file, const CallFolderText& name) {
    const int fd = FileCalls.open(name.text, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (fd < 0) {
        // Gone, or no longer a folder: taken from under the form, which is access denied.
        const bool swapped = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
        Fail(file, FileStep::Replace, swapped ? EACCES : errno);
    }
    if (!IsFolderJustMade(fd)) {
        ::close(fd);
        Fail(file, FileStep::Replace, EACCES);
    }
    file.folderFd = fd;
    file.folder = name;
    // The bits are the owner's alone already; a default ACL may have held some of those back.
    if (::fchmod(fd, kCallerFolderMode) != 0) Fail(file, FileStep::Replace, errno);
}

// A caller's folder, made at the commit point (signals held), so that a run ending before it
// leaves none behind; made exclusively, so that a call that finished in the same second takes
// the next name instead of sharing the folder. Where a second's names are all taken, the next
// second's are used: the folder is named for no earlier time than the file was kept.
void MakeCallFolder(FileInProgress& file) {
    std::time_t second = FileCalls.time();
    int64_t number = 0;
    for (int races = 0;;) {
        std::tm utc{};
        ::gmtime_r(&second, &utc);
        number = FirstFreeNumber(utc, number);
        if (number == kCallsInOneSecond) {
            ++second;
            number = 0;
            continue;
        }
        const CallFolderText name = FormCallFolderName(utc, number);
        const mode_t umaskBefore = ::umask(kCallerUmask);
        const int made = FileCalls.mkdir(name.text, kCallerFolderMode);
        const int error = errno;
        ::umask(umaskBefore);
        if (made == 0) return OpenCallFolder(file, name);
        if (error == EINTR) continue;
        if (error != EEXIST || ++races > kFolderRacesMax) Fail(file, FileStep::Replace, error);
        ++number;
    }
}

// The file renamed into the caller's folder is ours, not one put at the temporary's name in
// the moment before the rename by someone who can write the current directory.
bool LandedInFolder(const FileInProgress& file, const FileNameText& name) {
    struct stat ours {
    }, landed{};
    if (file.lockFd < 0 || ::fstat(file.lockFd, &ours) != 0) return true;  // nothing to tell by
    return ::fstatat(file.folderFd, name.text, &landed, AT_SYMLINK_NOFOLLOW) == 0 &&
           landed.st_dev == ours.st_dev && landed.st_ino == ours.st_ino;
}

// The commit point, signals held since the new file got its name. A break, or any signal that
// would end the run, that came before the rename (a caller's folder made by then) abandons the
// new file: the earlier one stays and no temporary and no folder is left. From the rename on the
// run finishes as a normal one, closing message and exit code 0, whatever arrives: what waited
// is released only once that is settled.
CallFolderText Commit(FileInProgress& file, const FileNameText& name, bool keepEveryCall) {
    if (keepEveryCall) MakeCallFolder(file);
    if (console::BreakPending()) {
        Abandon(file);
        console::ReleaseBreaks();  // a signal that ends the program otherwise does so here
        console::EndOnBreak();
    }
    const int toDirectory = keepEveryCall ? file.folderFd : AT_FDCWD;
    if (FileCalls.rename(file.temporaryName, toDirectory, name.text) != 0)
        Fail(file, FileStep::Replace, errno);
    if (keepEveryCall && !LandedInFolder(file, name)) {
        ::unlinkat(file.folderFd, name.text, 0);
        file.temporaryName[0] = '\0';  // ours was taken from under its name
        Fail(file, FileStep::Replace, EACCES);
    }
    KeepTemporaryName(file, false);  // it is the name now
    ReleaseLock(file);
    console::FinishDespiteBreak();
    console::ReleaseBreaks();
    return file.folder;
}

// Best effort: the rename is done and the file complete whether or not the directory's entry
// reaches the disk now.
void FlushDirectory(int fd) {
    if (fd < 0) return;
    FileCalls.fsync(fd);
    FileCalls.close(fd);
}

}  // namespace

const HostFileCalls kPosixFileCalls = {PosixLstat,  PosixAccess, PosixOpen,        PosixFchmod,
                                       PosixWrite,  PosixFsync,  PosixLinkUnnamed, PosixClose,
                                       PosixRename, PosixUnlink, PosixMkdir,       PosixTime};
HostFileCalls FileCalls = kPosixFileCalls;

// A decimal number as printf writes it: digits, no sign, no leading zero.
bool IsPlainNumber(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool IsOwnTemporaryName(const char* name) {
    const std::string_view text(name);
    if (!text.starts_with(kTemporaryLead) || !text.ends_with(kTemporaryEnd)) return false;
    const std::string_view middle = text.substr(
        kTemporaryLead.size(), text.size() - kTemporaryLead.size() - kTemporaryEnd.size());
    const size_t dash = middle.find('-');
    if (dash == std::string_view::npos) return false;
    const std::string_view pid = middle.substr(0, dash), attempt = middle.substr(dash + 1);
    return IsPlainNumber(pid) && pid != "0" && IsPlainNumber(attempt);
}

CallFolderText WriteApplicationFile(const FileNameText& name, const DateText& date,
                                    const AnswerList& answers, bool keepEveryCall) {
    FileInProgress file{{}, -1, -1, -1, {}};
    RemoveStaleTemporaries();
    // A caller's file goes into a folder not yet made: nothing stands at its name.
    const NewFileMode mode =
        keepEveryCall ? NewFileMode{true, kCallerFileMode} : CheckName(file, name);
    const int count = FormApplicationFileBytes(date, answers, FileBytes);
    bool named = false;
    if (CreateUnnamed(file, mode)) {
        WriteAndFlush(file, FileBytes, count);
        console::HoldBreaks();  // a name from here on: the commit point settles it
        named = NameUnnamed(file);
        if (!named) {
            Abandon(file);
            console::ReleaseBreaks();
        }
    }
    if (!named) {
        CreateTemporary(file, mode);
        WriteAndFlush(file, FileBytes, count);
        console::HoldBreaks();
    }
    const int fd = file.fd;
    file.fd = -1;  // closed below, whatever close says
    // Linux has closed the descriptor even when close is interrupted, and the bytes are flushed.
    if (FileCalls.close(fd) != 0 && errno != EINTR) Fail(file, FileStep::Close, errno);
    const CallFolderText folder = Commit(file, name, keepEveryCall);
    FlushDirectory(file.folderFd);
    FlushDirectory(FileCalls.open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    return folder;
}

}  // namespace siteapp
