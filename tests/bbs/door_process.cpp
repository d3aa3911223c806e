// Doors started for the tests, as a board starts them.
#include "tests/bbs/door_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace bbs {

DoorProcess::DoorProcess() {
    char pattern[] = "/tmp/qax-door-XXXXXX";
    // mkdtemp fills in the Xs in place, so pattern must be a writable array; the result points
    // into it, and folder_ keeps a copy.
    folder_ = mkdtemp(pattern);
}

DoorProcess::~DoorProcess() {
    // pid_ is positive only from a successful fork until WaitExit collects the child, so a process
    // already collected is not signalled here. Waiting after the kill leaves no zombie, and the
    // door has stopped writing before its folder is removed.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::string command = "rm -rf '" + folder_ + "'";
    [[maybe_unused]] int ignored = std::system(command.c_str());
}

std::string DoorProcess::DropFile(int commType, int handle, int minutes, int emulation,
                                  const DropFileShape& shape) {
    // In the order of the file's lines. shape.lines takes that many from the top, so 10 leaves out
    // only the final "2"; it must not exceed 11.
    const std::string values[] = {std::to_string(commType),
                                  std::to_string(handle),
                                  std::to_string(shape.baud),
                                  "Cinder Hollow BBS 1.0",
                                  "7",
                                  "Ada Lane",
                                  "Ada",
                                  "50",
                                  std::to_string(minutes),
                                  std::to_string(emulation),
                                  "2"};
    std::string text = shape.byteOrderMark ? "\xef\xbb\xbf" : "";
    for (int line = 0; line < shape.lines; ++line)
        text += values[line] + shape.lineEnd;
    return text;
}

void DoorProcess::WriteFile(const std::string& name, const std::string& text) const {
    // Binary mode keeps the line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete before a door is started on it.
    std::ofstream(Path(name), std::ios::binary) << text;
}

std::string DoorProcess::ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

// The application files in folder, and in the folders in it (a caller's file is kept in one of
// its own), each as its path from folder.
void FindQaxFiles(const std::string& folder, const std::string& lead, int depth,
                  std::vector<std::string>& names) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The name test comes before the folder test, so a folder named like "a.qax" is listed and
        // not entered. A bare ".qax" has only 4 characters and doesn't count.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".qax") == 0) {
            names.push_back(lead + name);
        } else if (depth > 0 && entry->d_type == DT_DIR) {
            // With depth 1 from QaxFiles, "sub/a.qax" is found but "sub/deeper/a.qax" is not.
            FindQaxFiles(folder + "/" + name, lead + name + "/", depth - 1, names);
        }
    }
    closedir(dir);
}

}  // namespace

std::string DoorProcess::QaxFiles() const {
    std::vector<std::string> found;
    FindQaxFiles(folder_, "", 1, found);
    // readdir promises no order; sorting lets tests compare the result with a fixed string.
    std::sort(found.begin(), found.end());
    std::string names;
    for (const std::string& name : found)
        names += name + " ";
    return names;
}

std::string DoorProcess::DropFileArgument() const {
    return workingFolder_.empty() ? "door32.sys" : Path("door32.sys");
}

// The parent returns at once, with pid_ set to the child or to -1 if fork failed. The child never
// returns: it becomes the program or leaves through _exit, which skips the exit handlers and stdio
// buffers copied from the test.
void DoorProcess::Spawn(const std::string& program, const char* const* argv, int keepFd) {
    pid_ = fork();
    if (pid_ != 0) return;
    if (chdir((workingFolder_.empty() ? folder_ : workingFolder_).c_str()) != 0) _exit(126);
    const int null = open("/dev/null", O_RDWR);
    // Kept in folder_ even when the door runs elsewhere, since ErrorOutput reads it there.
    const int err = open((folder_ + "/stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Clearing close-on-exec in the child affects its own descriptor only.
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);  // the handle the door file names
    // An ignored signal stays ignored across exec, so the test's own setting would otherwise reach
    // the door.
    signal(SIGPIPE, SIG_DFL);
    execv(program.c_str(), const_cast<char* const*>(argv));
    _exit(127);
}

int DoorProcess::StartWithCaller(const std::string& program, int minutes, int emulation,
                                 const DropFileShape& shape, int sendBuffer) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    if (sendBuffer > 0) setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // A forked child keeps descriptor numbers, so the number written here is valid in the door.
    WriteFile("door32.sys", DropFile(2, pair[1], minutes, emulation, shape));
    const std::string dropFile = DropFileArgument();
    const char* argv[] = {program.c_str(), "--door32", dropFile.c_str(), nullptr};
    Spawn(program, argv, pair[1]);
    close(pair[1]);  // the caller's hanging up must reach the door
    return pair[0];
}

int DoorProcess::StartOnSerialLine(const std::string& program, int minutes, int emulation) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const int line = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (line < 0) return -1;
    WriteFile("door32.sys", DropFile(1, line, minutes, emulation));
    const char* argv[] = {program.c_str(), "--door32", "door32.sys", nullptr};
    Spawn(program, argv, line);
    // With the test's copy closed, the master sees the line hang up once the door's last copy is
    // gone.
    close(line);
    return master;
}

void DoorProcess::Start(const std::string& program, const std::string& arguments) {
    // Only the first space splits: "--door32 no such.sys" gives "--door32" and "no such.sys".
    const std::string second = arguments.substr(arguments.find(' ') + 1);
    const std::string first = arguments.substr(0, arguments.find(' '));
    const char* argv[] = {program.c_str(), first.c_str(), second.c_str(), nullptr};
    Spawn(program, argv, -1);
}

void DoorProcess::StartWithHandle(const std::string& program, int commType, int handle) {
    WriteFile("door32.sys", DropFile(commType, handle, 30, 1));
    const char* argv[] = {program.c_str(), "--door32", "door32.sys", nullptr};
    Spawn(program, argv, handle);
}

ExitResult DoorProcess::WaitExit(int timeoutMs) {
    // Looks before each 10 ms sleep, so a timeout of 0 still checks once and 25 checks at 0, 10
    // and 20.
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            // A door ended by a signal gives the same false and -1 as a timeout.
            return {WIFEXITED(status), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
        }
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    return {false, -1};
}

}  // namespace bbs
