/*
 * Gives the calling process a private /dev in a new mount namespace and collects what is logged to
 * the /dev/log socket bound there. The constructor works in a fixed order: bind the old /dev to a
 * temporary folder, cover /dev with a tmpfs, refill it from the saved copy, then bind the socket.
 * The first step that reports an error leaves its reason in failure_ and ends the set-up.
 * Messages() then moves datagrams from the socket into datagrams_, which keeps them between calls.
 */
#include "tests/bbs/syslog_capture.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace bbs {
namespace {

// Reads errno, so it has to run straight after the failed step, before another library call can
// change it.
std::string Why(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

// Every entry of the real /dev (saved at old) again under the new /dev: device nodes and
// folders (pts, shm) bind-mounted, links copied.
bool RebuildDev(const std::string& old, std::string& failure) {
    DIR* entries = opendir(old.c_str());
    if (entries == nullptr) return (failure = Why("opendir old /dev")), false;
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        // "log" is left out because bind() fails on a name that already exists.
        if (name == "." || name == ".." || name == "log") continue;
        const std::string from = old + "/" + name, to = "/dev/" + name;
        struct stat status {};
        if (lstat(from.c_str(), &status) != 0) continue;
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(from.c_str(), target, sizeof target - 1);
            if (n > 0) {
                target[n] = '\0';
                [[maybe_unused]] int ignored = symlink(target, to.c_str());
            }
            continue;
        }
        // A bind mount needs an existing target of the matching sort: a folder for a folder, a
        // plain file for a device node.
        if (S_ISDIR(status.st_mode)) {
            mkdir(to.c_str(), 0755);
        } else {
            const int fd = open(to.c_str(), O_CREAT | O_WRONLY, 0600);
            if (fd >= 0) close(fd);
        }
        mount(from.c_str(), to.c_str(), nullptr, MS_BIND | MS_REC, nullptr);
    }
    closedir(entries);
    return true;
}

}  // namespace

SyslogCapture::SyslogCapture() {
    char pattern[] = "/tmp/qax-syslog-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        failure_ = Why("mkdtemp");
        return;
    }
    folder_ = pattern;
    const std::string old = folder_ + "/dev";
    mkdir(old.c_str(), 0755);
    // Programs started after this inherit the namespace; those already running keep the real /dev.
    if (unshare(CLONE_NEWNS) != 0) {
        failure_ = Why("unshare(CLONE_NEWNS)");
        return;
    }
    // Private propagation comes first, or the mounts below could spread to the host's namespace.
    // The old /dev must be bound before the tmpfs hides it.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("/dev", old.c_str(), nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        mount("tmpfs", "/dev", "tmpfs", 0, "mode=0755") != 0) {
        failure_ = Why("mount");
        return;
    }
    if (!RebuildDev(old, failure_)) return;
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, "/dev/log");
    if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        failure_ = Why("bind /dev/log");
        return;
    }
    chmod("/dev/log", 0666);  // as journald's: a service run as nobody logs too
}

SyslogCapture::~SyslogCapture() {
    if (socket_ >= 0) close(socket_);
    std::error_code ignored;
    // The namespace (and its mounts) ends with the process; the saved /dev is only unmounted
    // from it, never removed through it.
    if (!folder_.empty()) {
        // MNT_DETACH works even while entries are in use. rmdir takes only an empty folder, so a
        // mount still in place is not emptied by it.
        umount2((folder_ + "/dev").c_str(), MNT_DETACH);
        rmdir((folder_ + "/dev").c_str());
        rmdir(folder_.c_str());
    }
}

// count is a total since construction, not a number of new messages: with 2 held, Messages(3, ...)
// waits for one more and returns all three.
std::vector<std::string> SyslogCapture::Messages(size_t count, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (socket_ >= 0 && datagrams_.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              until - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) break;
        pollfd ready{socket_, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left)) <= 0) continue;
        char datagram[4096];
        const ssize_t n = recv(socket_, datagram, sizeof datagram, 0);
        if (n > 0) datagrams_.emplace_back(datagram, static_cast<size_t>(n));
    }
    std::vector<std::string> messages;
    for (const std::string& datagram : datagrams_) {
        // The first "]: " ends the header: "prog[42]: disk [a]: full" gives "disk [a]: full". A
        // datagram without one is returned whole.
        const size_t colon = datagram.find("]: ");
        messages.push_back(colon == std::string::npos ? datagram : datagram.substr(colon + 3));
    }
    return messages;
}

}  // namespace bbs
