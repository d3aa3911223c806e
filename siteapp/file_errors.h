// The run-time error numbers of the application file's failures, and the place each is reported at.
//
// The numbers are those the PC's system gave (3 path not found, 4 too many open files, 5 access
// denied, 101 disk write error, 150 + the device's fault code); the host's errno values are mapped
// onto them here, in one table. The failing place "XXXX:YYYY" is fixed per step of writing the
// file: segment 0008 (the form's eighth step, writing the file), offset the step below.
#pragma once

#include <cerrno>
#include <cstdint>

namespace siteapp {

enum class FileStep : uint8_t {
    CheckName = 1,        // what already stands at the name
    CreateTemporary = 2,  // the new file: unnamed, or under a temporary name beside it
    Write = 3,
    Flush = 4,  // fsync
    Close = 5,
    Replace = 6,  // name the new file and rename it over the name
};

constexpr uint16_t kFileErrorSegment = 0x0008;

constexpr uint16_t FailingOffset(FileStep step) {
    return static_cast<uint16_t>(step);
}

struct HostErrorNumber {
    int hostError;  // errno
    uint8_t number;
};

constexpr HostErrorNumber kFileErrorTable[] = {
    {ENOENT, 3},        // the current directory is gone
    {ENOTDIR, 3},       //
    {ENAMETOOLONG, 3},  //
    {EMFILE, 4},        // too many open files: the process's limit
    {ENFILE, 4},        // ... or the system's
    {EACCES, 5},        // access denied: no write permission, a read-only file
    {EPERM, 5},         //
    {EISDIR, 5},        // a directory of the same name
    {EEXIST, 5},        // no free temporary name
    {ELOOP, 5},         // a symbolic link where none may be followed
    {ETXTBSY, 5},       //
    {EBUSY, 5},         //
    {ENOSPC, 101},      // disk write error: a full disk
    {EDQUOT, 101},      // ... or a full quota
    {EFBIG, 101},       //
    {EROFS, 150},       // 150 + 0: write-protected (a read-only file system)
    {ENXIO, 152},       // 150 + 2: drive not ready
    {ENODEV, 152},      //
    {ENOMEDIUM, 152},   //
    {ESTALE, 152},      //
    {EIO, 160},         // 150 + 10: device write fault
};

// Anything the table does not name: access denied while making the file, a disk write error
// once writing it.
constexpr uint8_t kCreateFallbackNumber = 5;
constexpr uint8_t kWriteFallbackNumber = 101;

int RuntimeErrorNumber(FileStep step, int hostError);

}  // namespace siteapp
