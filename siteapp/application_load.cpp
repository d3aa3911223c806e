/*
 * Reads a regular file whole into a fixed buffer and turns a failure into words. One reason code
 * carries the first failure past the close to the caller, and loaded is left untouched when the
 * open fails.
 */
#include "siteapp/application_load.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace siteapp {

int LoadApplication(int directoryFd, const char* path, LoadedApplication& loaded) {
    const int fd = openat(directoryFd, path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat status {};
    int reason = fstat(fd, &status) != 0 ? errno : 0;
    if (reason == 0 && !S_ISREG(status.st_mode)) reason = kNotRegularFile;
    loaded.length = 0;
    while (reason == 0) {
        const ssize_t n = read(fd, loaded.text + loaded.length,
                               sizeof loaded.text - static_cast<size_t>(loaded.length));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) reason = errno;
        if (n <= 0) break;
        loaded.length += static_cast<int>(n);
        // A full buffer counts as too large, so a file of exactly 8192 bytes is refused: another
        // read would ask for 0 bytes, and its 0 would pass for the end of the file.
        if (loaded.length == static_cast<int>(sizeof loaded.text)) reason = kTooLarge;
    }
    close(fd);
    return reason;
}

std::string_view LoadFailureText(int reason) {
    if (reason == kNotRegularFile) return "not a regular file";
    if (reason == kTooLarge) return "too large for an application";
    return std::strerror(reason);
}

}  // namespace siteapp
