// Starting a test's server on a quiet port of 127.0.0.1; see loopback_server.h.
#include "tests/bbs/loopback_server.h"

#include <dirent.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace bbs {
namespace {

constexpr int kTries = 10;
constexpr int kLowestPort = 20000;  // above the ports that services are known by

long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

void SleepMs(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000L * 1000L};
    nanosleep(&pause, nullptr);
}

// The kernel's range for the local ends of connections, as it says it.
void ClientPortRange(int& low, int& high) {
    low = 32768;
    high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
}

// Whether the port can be bound now, as a server binds it (SO_REUSEADDR: a closed connection's
// TIME_WAIT does not hold it).
bool CanBind(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return ok;
}

// A free port below or above the client range, at random: two machines' tests side by side
// seldom meet on one.
int QuietPort(std::mt19937& random) {
    int low, high;
    ClientPortRange(low, high);
    const int below = low > kLowestPort ? low - kLowestPort : 0;
    const int above = high < 65535 ? 65535 - high : 0;
    if (below + above == 0) return 0;
    std::uniform_int_distribution<int> pick(0, below + above - 1);
    for (int tries = 0; tries < 100; ++tries) {
        const int n = pick(random);
        const int port = n < below ? kLowestPort + n : high + 1 + (n - below);
        if (CanBind(port)) return port;
    }
    return 0;
}

// The inode of the socket listening on 127.0.0.1:port, from /proc/net/tcp; "" when none is.
std::string ListeningInode(int port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, address, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> address >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        if (address == local && state == "0A") return inode;  // 0A: LISTEN
    }
    return "";
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

bool ListensOn(pid_t pid, int port) {
    const std::string inode = ListeningInode(port);
    if (inode.empty()) return false;
    const std::string socket = "socket:[" + inode + "]";
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (dir == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        char target[64];
        const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n > 0 && socket == std::string(target, static_cast<size_t>(n))) found = true;
    }
    closedir(dir);
    return found;
}

Listening StartListening(const std::function<pid_t(int port)>& spawn, int waitMs,
                         const std::function<bool()>& saidSo) {
    std::mt19937 random(static_cast<unsigned>(getpid()) * 2654435761u ^
                        static_cast<unsigned>(time(nullptr)));
    for (int tries = 0; tries < kTries; ++tries) {
        const int port = QuietPort(random);
        if (port == 0) return {};
        const pid_t pid = spawn(port);
        if (pid <= 0) return {};
        const long deadline = NowMs() + waitMs;
        bool ended = false;
        while (!ended && NowMs() < deadline) {
            if (ListensOn(pid, port)) return {pid, port};
            ended = waitpid(pid, nullptr, WNOHANG) == pid;  // it gave up: the port was taken
            if (!ended && saidSo && saidSo()) break;
            if (!ended) SleepMs(20);
        }
        if (!ended) End(pid);
    }
    return {};
}

}  // namespace bbs
