// inetd on a private configuration: the service line as a sysop writes it, on a port chosen free.
#include "tests/bbs/inetd_service.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/bbs/loopback_server.h"

namespace bbs {
namespace {

constexpr int kListenWaitMs = 10000;  // inetd listens at once; a loaded machine may start it late

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void SleepMs(int ms) {
    timespec pause{ms / 1000, (ms % 1000) * 1000L * 1000L};
    nanosleep(&pause, nullptr);
}

}  // namespace

InetdService::~InetdService() {
    if (pid_ > 0) {
        // Without the wait, inetd could still be writing its log while the folder is removed
        // below, and would stay a zombie of the test process.
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    if (!folder_.empty()) {
        std::string command = "rm -rf '" + folder_ + "'";
        [[maybe_unused]] int ignored = std::system(command.c_str());
    }
}

bool InetdService::Start(const std::string& program) {
    if (access(kInetdPath, X_OK) != 0) {
        error_ = std::string(kInetdPath) + " is missing (sh tools/ensure-deps.sh test)";
        return false;
    }
    char pattern[] = "/tmp/qax-inetd-XXXXXX";
    folder_ = mkdtemp(pattern);
    const passwd* user = getpwuid(getuid());
    // The service line's argv[0]: "/usr/bin/door" gives "door". Without a slash rfind gives npos,
    // and npos + 1 wraps to 0, which keeps the whole string.
    const std::string name = program.substr(program.rfind('/') + 1);
    const std::string conf = folder_ + "/inetd.conf";
    const std::string log = folder_ + "/inetd.log";
    const Listening listening = StartListening(
        [&](int port) {
            // As a sysop's inetd.conf line reads, with room for a hundred callers a minute and
            // more.
            std::ofstream(conf) << "127.0.0.1:" << port << " stream tcp nowait.1000 "
                                << (user ? user->pw_name : "root") << " " << program << " " << name
                                << " --telnet\n";
            const pid_t pid = fork();
            if (pid == 0) {
                // Each try truncates the log, so that a "bind failed" from an earlier port does
                // not count against the next one.
                const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                const int null = open("/dev/null", O_RDONLY);
                dup2(null, STDIN_FILENO);
                dup2(out, STDOUT_FILENO);
                dup2(out, STDERR_FILENO);
                // With -d inetd stays in the foreground, so the forked pid is the one that
                // ListensOn examines and the destructor stops.
                execl(kInetdPath, kInetdPath, "-d", "-p", conf.c_str(),
                      static_cast<char*>(nullptr));
                // _exit, as exit would run the test's own exit handlers and flush its copied
                // buffers in the child.
                _exit(127);
            }
            return pid;
        },
        kListenWaitMs,
        // inetd goes on without the service whose port it could not bind.
        [&] { return ReadAll(log).find("bind failed") != std::string::npos; });
    pid_ = listening.pid;
    port_ = listening.port;
    if (pid_ > 0) return true;
    error_ = "inetd did not listen: " + ReadAll(log);
    return false;
}

int InetdService::Children() const {
    int count = 0;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return 0;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program name stands in parentheses and may itself hold spaces or ')', so fields are
        // counted from the last one: "71 (a) b) S 40 ..." leaves "S 40 ...", state S and parent
        // 40.
        const size_t close = line.rfind(')');
        // A process that ended after readdir listed it leaves the line empty.
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        int parent = 0;
        rest >> state >> parent;
        // A zombie has already ended and only waits for inetd to reap it.
        if (parent == pid_ && state != 'Z') ++count;
    }
    closedir(proc);
    return count;
}

bool InetdService::WaitNoChildren(int timeoutMs) const {
    // Counts the sleeps, not the clock: 50 checks at 0, 20 and 40, and 0 still checks once.
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        if (Children() == 0) return true;
        SleepMs(20);
    }
    return false;
}

}  // namespace bbs
