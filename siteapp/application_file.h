// Writes the application file: the date line and the 23 answers, each ended by CR LF.
//
// The new content goes into an unnamed file in the current directory (O_TMPFILE), or where the
// host refuses that into a temporary created exclusively beside the name. It gets the mode of the
// file it replaces (a new one 0666 less the umask), is flushed to the disk, takes a temporary
// name once whole, and is renamed over the name: that rename is the commit point. A break that
// is pending just before it abandons the new file (exit 255, the earlier file untouched); from the
// rename on the run finishes as a normal one. A failure removes what was made, leaves whatever
// stood at the name as it was, and ends the program with the run-time error report. The writer
// holds a lock on its new file until the rename; a temporary of ours that nobody holds it on
// (a run killed outright) is removed first.
//
// A run that serves a caller replaces nothing: at the commit point it makes a folder of its own
// (call_folder.h), exclusively and private to the program's user, opens it, checks that it is the
// folder just made, and renames the new file into it through that descriptor, so that nobody
// who can write the current directory can swap the folder's name for a link elsewhere. A
// caller's file and folder are the owner's alone (0600, 0700) whatever the umask: they hold an
// applicant's name, address and telephone number.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <ctime>

#include "siteapp/answers.h"
#include "siteapp/call_folder.h"
#include "siteapp/date_stamp.h"
#include "siteapp/file_name.h"

namespace siteapp {

// The host calls the file is written with, each reporting failure as the POSIX call does (-1 and
// errno). A program-wide table rather than a parameter, as the console is a program-wide record:
// the in-process tests and the end-to-end tests' own build of the program swap single entries
// before the form runs; the shipped program never changes it.
struct HostFileCalls {
    int (*lstat)(const char* path, struct stat* status);
    int (*access)(const char* path, int mode);  // effective ids
    int (*open)(const char* path, int flags, mode_t mode);
    int (*fchmod)(int fd, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*fsync)(int fd);
    // Gives the unnamed file fd the name path.
    int (*linkUnnamed)(int fd, const char* path);
    int (*close)(int fd);
    // Renames from (in the current directory) to to in the directory toDirectory (AT_FDCWD: the
    // current one), as renameat does.
    int (*rename)(const char* from, int toDirectory, const char* to);
    int (*unlink)(const char* path);
    int (*mkdir)(const char* path, mode_t mode);  // fails with EEXIST where the name is taken
    std::time_t (*time)();                        // the clock a caller's folder is named by
};

extern HostFileCalls FileCalls;
extern const HostFileCalls kPosixFileCalls;

// Our temporaries are named ".siteapp-PID-N.tmp", both numbers as printf writes them.
bool IsOwnTemporaryName(const char* name);

// keepEveryCall: the run serves a caller; the file goes into a new folder of its own, whose
// name is returned (empty for a local run, whose file stands in the current directory).
CallFolderText WriteApplicationFile(const FileNameText& name, const DateText& date,
                                    const AnswerList& answers, bool keepEveryCall);

}  // namespace siteapp
