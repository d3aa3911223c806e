// A real xterm under Xvfb, driven through xterm_relay and read back through its print-screen.
#include "tests/e2e/xterm_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/pty_screen.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kStartWait = std::chrono::seconds(30);  // these only stop a hung test
constexpr auto kPrintWait = std::chrono::seconds(30);

// The display number Xvfb writes to displayfd once it is ready.
int ReadDisplay(int fd) {
    // Returns -1 when the server closes the pipe early or the deadline passes. Only text with its
    // newline counts, since a number without one may be cut short. The poll waits 100 ms at a time
    // so that the deadline is still checked while nothing arrives.
    std::string text;
    const auto deadline = Clock::now() + kStartWait;
    while (Clock::now() < deadline && text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, n);
    }
    return text.find('\n') == std::string::npos ? -1 : std::atoi(text.c_str());
}

// One SGR of xterm's print: groups split by ';', sub-parameters by ':'.
void ApplySgr(const std::string& parameters, int& foreground, int& background) {
    std::stringstream groups(parameters);
    std::string group;
    while (std::getline(groups, group, ';')) {
        std::vector<int> sub;
        std::stringstream parts(group);
        std::string part;
        // An empty part is kept as -1 so that the later parts keep their places: 38:2::255:0:0
        // becomes {38, 2, -1, 255, 0, 0}, with red, green and blue at 3 to 5.
        while (std::getline(parts, part, ':'))
            sub.push_back(part.empty() ? -1 : std::atoi(part.c_str()));
        if (sub.empty()) continue;
        const int p = sub[0];
        Colour colour{false, -1, {0, 0, 0}};
        int* target = nullptr;
        if (p == 0) {
            // -1 is the default colour, the same value ParseRow starts each row with.
            foreground = background = -1;
        } else if ((p == 38 || p == 48) && sub.size() >= 6 && sub[1] == 2) {
            colour.rgb = {static_cast<uint8_t>(sub[3]), static_cast<uint8_t>(sub[4]),
                          static_cast<uint8_t>(sub[5])};
            target = p == 38 ? &foreground : &background;
        } else if ((p == 38 || p == 48) && sub.size() >= 3 && sub[1] == 5) {
            colour.index = sub[2];
            target = p == 38 ? &foreground : &background;
        } else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) {
            // The bright colours follow the eight plain ones: 94 gives 94 - 90 + 8 = 12, while 34
            // gives 4.
            colour.index = p >= 90 ? p - 90 + 8 : p - 30;
            target = &foreground;
        } else if ((p >= 40 && p <= 47) || (p >= 100 && p <= 107)) {
            colour.index = p >= 100 ? p - 100 + 8 : p - 40;
            target = &background;
        }
        // A code that no branch matches leaves both colours as they were.
        if (target != nullptr) *target = PcColour(colour);
    }
}

// Turns one printed row into cells. The colours carry over from cell to cell until an SGR changes
// them, and escape sequences fill no cell.
std::vector<PrintedCell> ParseRow(const std::string& line) {
    std::vector<PrintedCell> cells;
    int foreground = -1, background = -1;
    for (size_t i = 0; i < line.size();) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // ESC # takes one more byte, so three are skipped.
        if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '#') {
            i += 3;
        } else if (c == 0x1b && i + 1 < line.size() && line[i + 1] == '[') {
            const size_t end = line.find('m', i);
            // A sequence with no final m ends the row with the cells found so far.
            if (end == std::string::npos) break;
            ApplySgr(line.substr(i + 2, end - i - 2), foreground, background);
            i = end + 1;
        } else {
            // The lead byte gives the UTF-8 length, and the shifted mask keeps its payload bits.
            // For E2 96 88 the length is 3 and the mask 0x0F: 2, then 0x96, then 0x2588.
            int length = c < 0x80 ? 1 : (c < 0xE0 ? 2 : (c < 0xF0 ? 3 : 4));
            char32_t glyph = length == 1 ? c : (c & (0x7F >> length));
            for (int k = 1; k < length && i + k < line.size(); ++k)
                glyph = glyph << 6 | (static_cast<unsigned char>(line[i + k]) & 0x3F);
            cells.push_back({glyph, foreground, background});
            i += length;
        }
    }
    return cells;
}

}  // namespace

XtermScreen::~XtermScreen() {
    Stop();
}

// On failure, whatever was already started or created stays in the members, for Stop to end and
// remove.
bool XtermScreen::Start(const std::string& relay, const std::string& program) {
    if (access("/usr/bin/xterm", X_OK) != 0 || access("/usr/bin/Xvfb", X_OK) != 0) {
        error_ = "no xterm or Xvfb on this machine";
        return false;
    }
    char dir[] = "/tmp/xterm_screenXXXXXX";
    if (mkdtemp(dir) == nullptr) return false;
    dir_ = dir;
    int ready[2];
    if (pipe(ready) != 0) return false;
    server_ = fork();
    if (server_ == 0) {
        close(ready[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        // A descriptor from pipe() stays open across exec, so Xvfb can be told its number.
        const std::string fd = std::to_string(ready[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent's copy of the write end must go, or ReadDisplay would see no end of file when
    // Xvfb dies and would wait out its whole deadline.
    close(ready[1]);
    const int display = ReadDisplay(ready[0]);
    close(ready[0]);
    if (display < 0) {
        error_ = "Xvfb did not start";
        return false;
    }
    const std::string orders = dir_ + "/orders", printed = dir_ + "/printed";
    // The FIFO has to exist before xterm starts, because the relay opens it by name.
    mkfifo(orders.c_str(), 0600);
    xterm_ = fork();
    if (xterm_ == 0) {
        setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("COLORTERM");
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        // Appending matters because ReadScreen empties the file in place: each write then lands at
        // the new end, not at an old offset.
        const std::string command = "XTerm*printerCommand: cat >> " + printed;
        execl("/usr/bin/xterm", "xterm", "-u8", "-geometry", "80x25+0+0", "-xrm", command.c_str(),
              "-xrm", "XTerm*printAttributes: 2", "-xrm", "XTerm*printerExtent: true", "-e",
              relay.c_str(), orders.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto deadline = Clock::now() + kStartWait;
    while (orders_ < 0 && Clock::now() < deadline) {
        // A non-blocking open for writing fails until somebody has the FIFO open for reading, so
        // success shows that the relay is running. A blocking open would hang for good if xterm
        // died first.
        orders_ = open(orders.c_str(), O_WRONLY | O_NONBLOCK);
        if (orders_ < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (orders_ < 0) {
        error_ = "xterm did not start the relay";
        return false;
    }
    // Back to blocking mode, so that a full FIFO makes later writes wait instead of failing.
    fcntl(orders_, F_SETFL, 0);
    return true;
}

// Sends the keys as one order line, with ESC spelled \e: ESC [ A goes out as k\e[A and a newline.
// The keys must hold no newline themselves, since the relay ends the order there.
void XtermScreen::Type(std::string_view keys) {
    std::string order = "k";
    for (char c : keys)
        order += c == '\x1b' ? std::string("\\e") : std::string(1, c);
    order += '\n';
    if (write(orders_, order.data(), order.size()) < 0) error_ = "relay gone";
}

// xterm leaves out blank rows at the end of a print: the file is emptied before each one and
// read once it has stopped growing.
bool XtermScreen::ReadScreen(std::vector<std::vector<PrintedCell>>& rows) {
    const std::string path = dir_ + "/printed";
    const int emptied = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (emptied >= 0) close(emptied);
    if (write(orders_, "p\n", 2) < 0) return false;
    const auto deadline = Clock::now() + kPrintWait;
    off_t size = 0;
    auto grown = Clock::now();
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) continue;
        // Any change of size restarts the 100 ms of quiet that mark the end of a print. An empty
        // file never counts as finished, however long xterm takes to begin.
        if (st.st_size != size) {
            size = st.st_size;
            grown = Clock::now();
        } else if (size > 0 && Clock::now() - grown > std::chrono::milliseconds(100)) {
            break;
        }
    }
    // Nothing was printed before the deadline: rows is left untouched.
    if (size == 0) return false;
    std::ifstream file(path, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // One entry for each of the 25 rows set by -geometry. Rows missing from the print stay empty,
    // so callers can't count on 80 cells in each.
    rows.assign(25, {});
    size_t at = 0;
    for (int row = 0; row < 25; ++row) {
        const size_t end = all.find("\r\n", at);
        if (end == std::string::npos) break;
        rows[row] = ParseRow(all.substr(at, end - at));
        at = end + 2;
    }
    return true;
}

// Each member is reset once dealt with, so a second call, such as the destructor's, does nothing
// more.
void XtermScreen::Stop() {
    // Closing the FIFO is the relay's end of file, on which it kills its program.
    if (orders_ >= 0) close(orders_);
    orders_ = -1;
    // xterm goes before the server, so that its display is still there while it ends.
    for (pid_t* pid : {&xterm_, &server_}) {
        if (*pid <= 0) continue;
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
    if (!dir_.empty()) {
        // rmdir removes only an empty directory, so the files go first.
        unlink((dir_ + "/orders").c_str());
        unlink((dir_ + "/printed").c_str());
        rmdir(dir_.c_str());
        dir_.clear();
    }
}

}  // namespace e2e
