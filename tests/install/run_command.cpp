// posix_spawn with both output streams on pipes, read together so that neither fills.
#include "tests/install/run_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// Runs a child process with its stdin on /dev/null and collects its output, and gives the tests a
// scratch folder and two file helpers. RunCommand builds the environment and argument arrays,
// spawns, drains both pipes to their end and only then waits for the child. The two output strings
// and the exit code travel in one CommandResult, which still holds its failure values if a pipe or
// the spawn fails.
extern char** environ;

namespace install_test {

CommandResult RunCommand(const std::vector<std::string>& argv,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::string& stdoutPath) {
    CommandResult result{false, -1, "", ""};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The "=" belongs to the match: an override of PATH drops "PATH=/bin" but keeps
        // "PATHEXT=x".
        for (const auto& [name, value] : environment)
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced) env.push_back(entry);
    }
    for (const auto& [name, value] : environment)
        env.push_back(name + "=" + value);
    // These arrays point into the strings of env and argvCopy, so neither vector may change before
    // the spawn.
    std::vector<char*> envp, args;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvCopy = argv;
    for (auto& a : argvCopy)
        args.push_back(a.data());
    args.push_back(nullptr);

    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the child from inheriting the raw pipe ends; the dup2 copies on 1 and 2
    // stay open in it.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (stdoutPath.empty())
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, read would never see end of file and the loop below would
    // not finish.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned == 0) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.out, &result.err};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) break;
            for (int i = 0; i < 2; ++i) {
                // A closed pipe with nothing left may report POLLHUP alone; the read then returns
                // 0 and retires the stream.
                if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
                char buffer[4096];
                const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    sinks[i]->append(buffer, static_cast<size_t>(n));
                } else {
                    // poll skips negative descriptors; the real one is still in its pipe array for
                    // the close below.
                    fds[i].fd = -1;
                    --open;
                }
            }
        }
        int status = 0;
        // Waiting before the pipes are drained could hang: a child blocked on a full pipe never
        // exits.
        waitpid(pid, &status, 0);
        result.started = true;
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        // posix_spawnp reports a missing program as exit code 127 of the child.
        if (result.exitCode == 127 && result.out.empty() && result.err.empty())
            result.started = false;
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
}

TemporaryFolder::TemporaryFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/install-test-XXXXXX";
    // mkdtemp fills in the X's in place; on failure path_ stays empty, which the destructor
    // checks.
    if (mkdtemp(pattern.data())) path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// A file that cannot be opened reads as "", just like an empty one.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// stat follows symbolic links, so a link to a regular file counts.
bool IsFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace install_test
