// Writes the application file: the date line and the 23 answers, each ended by CR LF.
//
// The new content goes to a temporary file beside the name (created exclusively, mode 0666 less
// the umask), is flushed to the disk and closed, and only then renamed over the name. A run that
// fails part-way removes the temporary and leaves whatever stood at the name as it was; a symbolic
// link at the name is replaced, never followed. A failure ends the program with the run-time
// error report.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "siteapp/answers.h"
#include "siteapp/date_stamp.h"
#include "siteapp/file_name.h"

namespace siteapp {

// The host calls the file is written with. Tests swap single entries to inject faults; each
// reports failure as the POSIX call does (-1 and errno).
struct HostFileCalls {
    int (*lstat)(const char* path, struct stat* status);
    int (*access)(const char* path, int mode);  // effective ids
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

extern HostFileCalls FileCalls;
extern const HostFileCalls kPosixFileCalls;

// A 17-character date line and 23 lines of 255 characters, each with its line end.
constexpr int kApplicationFileMax = kDateStampMax + 2 + kAnswerCount * (kAnswerMax + 2);

// The file's exact bytes into bytes (room for kApplicationFileMax); returns their count.
int FormApplicationFileBytes(const DateText& date, const AnswerList& answers, char* bytes);

void WriteApplicationFile(const FileNameText& name, const DateText& date,
                          const AnswerList& answers);

}  // namespace siteapp
