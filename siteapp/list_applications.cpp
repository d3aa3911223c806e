/*
 * Gathers the applications under a folder into one static array, sorts them and prints a line for
 * each. The folder's entries are read once: a name that CallFolderTime reads as a time is searched
 * by AddFolder, and another that ends as an application's file is added by itself. The files'
 * contents are read only after the sort, by AddLine, through paths relative to the folder's
 * descriptor, which must therefore stay open until the last line is made. The array and its count
 * are not reset, so a process makes one listing.
 */
#include "siteapp/list_applications.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "siteapp/application_load.h"
#include "siteapp/application_text.h"
#include "siteapp/call_folder.h"
#include "siteapp/file_name.h"
#include "siteapp/plain_output.h"

namespace siteapp {
namespace {

constexpr int kRefused = 2;
constexpr int kWriteFailed = 1;
// Far more than a board keeps; past it the rest is left out, and said so.
constexpr int kListedMax = 65536;
// A folder's name and a file's, with room to spare: the form's names are at most 17 bytes.
constexpr int kPathMax = kCallFolderMax + 1 + 64;
// Answers are numbered from 1, so they are reached in the answers array at this number less one.
constexpr int kBoardAnswer = 1;
constexpr int kSysOpAnswer = 13;
constexpr int kBoardWidth = 26;  // the form's room for each
constexpr int kSysOpWidth = 33;

// The path is relative to the listed folder and ends in a null byte, as LoadApplication is handed
// it with that folder's descriptor.
struct Listed {
    std::time_t kept;
    char path[kPathMax + 1];
};
Listed listed[kListedMax];
int listedCount = 0;
// Set only when the array is full, not when Add passes over a path that is too long.
bool leftOut = false;

void Add(std::time_t kept, std::string_view folder, std::string_view name) {
    // Bounds the copies below. The slash is counted even when folder is empty and none is written.
    if (folder.size() + 1 + name.size() > static_cast<size_t>(kPathMax)) return;
    if (listedCount == kListedMax) {
        leftOut = true;
        return;
    }
    Listed& entry = listed[listedCount++];
    entry.kept = kept;
    size_t length = 0;
    // The slash goes in only after a folder: "250102-030405" and "ABCsite.qax" give
    // "250102-030405/ABCsite.qax", while an empty folder gives the bare file name.
    for (std::string_view part : {folder, std::string_view(folder.empty() ? "" : "/"), name}) {
        std::memcpy(entry.path + length, part.data(), part.size());
        length += part.size();
    }
    entry.path[length] = '\0';
}

// A symbolic link is judged as itself and not by its target, so links are left out along with
// directories, pipes and devices.
bool IsRegularAt(int directoryFd, const char* name, struct stat& status) {
    return fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// A call folder's applications (one, unless someone put more there).
void AddFolder(int directoryFd, const char* folder, std::time_t kept) {
    // A plain file or a symbolic link with a call folder's name fails to open here and is skipped
    // without a message, so one bad entry does not stop the listing.
    const int fd = openat(directoryFd, folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = fdopendir(fd);
    if (entries == nullptr) {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        struct stat status {};
        // The status serves only to tell a regular file; each file here takes the folder's time,
        // not its own.
        if (IsApplicationName(entry->d_name) && IsRegularAt(fd, entry->d_name, status))
            Add(kept, folder, entry->d_name);
    }
    closedir(entries);
}

void AddTime(PlainOutput& out, std::time_t kept) {
    std::tm utc{};
    gmtime_r(&kept, &utc);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
    out.Add({text, length});
}

void AddLine(PlainOutput& out, int directoryFd, const Listed& entry) {
    // Static to keep it off the stack; each line loads its file over the one before.
    static LoadedApplication loaded;
    AddTime(out, entry.kept);
    out.Add("  ");
    ApplicationText application;
    const int reason = LoadApplication(directoryFd, entry.path, loaded);
    const int badLine =
        reason != 0
            ? 0
            : ReadApplicationText({loaded.text, static_cast<size_t>(loaded.length)}, application);
    if (reason != 0 || badLine != 0) {
        const std::string_view fault =
            reason != 0 ? LoadFailureText(reason) : std::string_view("(not an application)");
        out.Add(fault);
        // Fills the width of both columns and the gap between them, 26 + 2 + 33 = 61, so the path
        // lines up with the other rows: "(not an application)" is 20 characters and gets 41
        // spaces.
        for (size_t column = fault.size(); column < kBoardWidth + 2 + kSysOpWidth; ++column)
            out.Add(" ");
    } else {
        out.AddPadded(application.answers[kBoardAnswer - 1], kBoardWidth);
        out.Add("  ");
        out.AddPadded(application.answers[kSysOpAnswer - 1], kSysOpWidth);
    }
    out.Add("  ");
    out.AddShownPath(entry.path);
    out.Add("\n");
}

int Refuse(const char* folder, std::string_view what) {
    PlainOutput error{STDERR_FILENO};
    error.Add("siteapp: '");
    error.AddShownPath(folder);
    error.Add("': ");
    error.Add(what);
    error.Add("\n");
    error.Flush();
    return kRefused;
}

}  // namespace

// Reads two digits at a time: "250102-030405" gives tm_year 125, tm_mon 0 and tm_mday 2, which is
// 2025-01-02 03:04:05 UTC. The century is fixed at 2000, so a real time is never negative and -1
// is free to mean no call folder.
std::time_t CallFolderTime(std::string_view name) {
    if (name.size() < kCallFolderStampLength) return -1;
    for (int i = 0; i < kCallFolderStampLength; ++i) {
        const bool digit = name[i] >= '0' && name[i] <= '9';
        if (i == 6 ? name[i] != '-' : !digit) return -1;
    }
    // The suffix may be empty or of any length, but only of small letters.
    for (size_t i = kCallFolderStampLength; i < name.size(); ++i)
        if (name[i] < 'a' || name[i] > 'z') return -1;
    const auto two = [&](int at) { return (name[at] - '0') * 10 + (name[at + 1] - '0'); };
    std::tm utc{};
    utc.tm_year = 100 + two(0);
    utc.tm_mon = two(2) - 1;
    utc.tm_mday = two(4);
    utc.tm_hour = two(7);
    utc.tm_min = two(9);
    utc.tm_sec = two(11);
    // The day is held to 31 in each month, and timegm carries an excess over: 31 February 2025
    // becomes 3 March.
    if (utc.tm_mon > 11 || utc.tm_mday < 1 || utc.tm_mday > 31 || utc.tm_hour > 23 ||
        utc.tm_min > 59 || utc.tm_sec > 60)
        return -1;
    return timegm(&utc);
}

bool IsApplicationName(std::string_view name) {
    return name.size() >= kFileNameEnd.size() &&
           name.substr(name.size() - kFileNameEnd.size()) == kFileNameEnd;
}

int ListApplications(const char* folder) {
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Refuse(folder, std::strerror(errno));
    DIR* entries = fdopendir(fd);
    if (entries == nullptr) {
        close(fd);
        return Refuse(folder, std::strerror(errno));
    }
    while (const dirent* entry = readdir(entries)) {
        struct stat status {};
        const std::time_t kept = CallFolderTime(entry->d_name);
        // An entry named as a call folder is handled only as one; the file test is for the other
        // names.
        if (kept >= 0) {
            AddFolder(fd, entry->d_name, kept);
        } else if (IsApplicationName(entry->d_name) && IsRegularAt(fd, entry->d_name, status)) {
            Add(status.st_mtime, "", entry->d_name);
        }
    }
    // Newest first; in one second the later call's folder, whose suffix sorts after.
    std::sort(listed, listed + listedCount, [](const Listed& a, const Listed& b) {
        if (a.kept != b.kept) return a.kept > b.kept;
        return std::strcmp(a.path, b.path) > 0;
    });
    PlainOutput out{STDOUT_FILENO};
    for (int i = 0; i < listedCount; ++i)
        AddLine(out, fd, listed[i]);
    closedir(entries);  // closes fd too
    // A failure in an earlier flush is remembered, so this one result covers the whole listing.
    const bool written = out.Flush();
    // Leaving some out is told on standard error but does not change the exit code.
    if (leftOut) {
        PlainOutput error{STDERR_FILENO};
        error.Add("siteapp: more applications than can be listed at once; some are left out\n");
        error.Flush();
    }
    if (written) return 0;
    PlainOutput error{STDERR_FILENO};
    error.Add("siteapp: cannot write to standard output: ");
    error.Add(std::strerror(out.error));
    error.Add("\n");
    error.Flush();
    return kWriteFailed;
}

}  // namespace siteapp
