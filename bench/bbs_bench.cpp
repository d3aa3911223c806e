// On a bulletin board: the ANSI-BBS dialect's bytes per screen and their time at modem speeds
// (2400 and 9600 bits a second, 8N1: 240 and 960 bytes), beside the title screen's own .ans;
// then a hundred telnet callers at once through a real inetd, each its own issueview, and the
// time from each key to the last byte of its frame; last, the CPU a megabyte of typed letters
// costs the program, on standard input and from a telnet caller.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bbs/inetd_service.h"
#include "tests/bbs/telnet_caller.h"

namespace {

using bbs::TelnetCaller;

constexpr double kBytesPerSecond2400 = 240.0;
constexpr double kBytesPerSecond9600 = 960.0;

// The .ans of the title screen as the art pack has it, without its SAUCE record.
size_t TitleAnsBytes() {
    const std::string out = "/tmp/qax-bbs-bench-title.ans";
    const std::string command = std::string(CONTENT_TOOL_PATH) + " ans " + TITLE_PICTURE_PATH +
                                " " + out + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return 0;
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    unlink(out.c_str());
    const std::string ans = text.str();
    const size_t end = ans.find('\x1a');  // the end-of-file mark before SAUCE
    return end == std::string::npos ? ans.size() : end;
}

struct Row {
    const char* what;
    size_t bytes;
};

void PrintRow(const char* what, size_t bytes, const char* note) {
    std::printf("%-34s %7zu %9.2f %9.2f  %s\n", what, bytes, bytes / kBytesPerSecond2400,
                bytes / kBytesPerSecond9600, note);
}

// issueview --telnet over a socket pair as a caller of that terminal type (label: the table's
// heading; scrollNote: how its one-line scroll goes).
void DialectBytes(const char* terminalType, const char* label, const char* scrollNote) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        dup2(pair[1], STDOUT_FILENO);
        execl(ISSUEVIEW_PATH, ISSUEVIEW_PATH, "--telnet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    TelnetCaller caller(pair[0], terminalType);
    caller.WaitForText("Introduction");
    caller.ReadQuiet(200);
    const size_t title = caller.Data().size();
    auto measure = [&](const char* key) {
        const size_t before = caller.Data().size();
        caller.Press(key, 60);
        return caller.Data().size() - before;
    };
    const size_t move = measure("\x1b[B");  // to Game Reviews
    measure("\r");                          // the reviews
    measure("\r");                          // the first review
    const size_t scroll = measure("\x1b[B");
    const size_t page = measure("\x1b[U");  // PgDn as ANSI-BBS terminals send it
    const size_t ans = TitleAnsBytes();
    std::printf("%-34s %7s %9s %9s\n", label, "bytes", "s @2400", "s @9600");
    char note[64];
    std::snprintf(note, sizeof note, "its .ans: %zu bytes (goal: no more)", ans);
    PrintRow("title screen", title, note);
    PrintRow("main-menu move", move, "");
    PrintRow("one-line scroll", scroll, scrollNote);
    PrintRow("a page (PgDn)", page, "");
    caller.HangUp();
    waitpid(pid, nullptr, 0);
}

constexpr const char* kWalk[] = {"\x1b[B", "\r",     "\x1b[B", "\r",
                                 "\x1b[B", "\x1b[A", "\x1b",   "\x1b"};

void HundredCallers() {
    bbs::InetdService service;
    if (!service.Start(ISSUEVIEW_PATH)) {
        std::printf("\n100 callers: skipped (%s)\n", service.Error().c_str());
        return;
    }
    constexpr int kCallers = 100;
    std::vector<std::vector<int>> latencies(kCallers);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kCallers; ++i) {
        threads.emplace_back([&, i] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * i));
            TelnetCaller caller(TelnetCaller::Connect(service.Port()), "xterm-256color");
            if (!caller.WaitForText("Introduction", 60000)) return;
            caller.ReadQuiet(100);
            for (const char* key : kWalk)
                latencies[i].push_back(caller.Press(key, 40));
            caller.Type("\x1b");
            if (caller.WaitClosed(60000)) ++finished;
        });
    }
    for (std::thread& t : threads)
        t.join();
    std::vector<int> all;
    int slow = 0;
    for (const auto& one : latencies) {
        for (int ms : one) {
            all.push_back(ms);
            if (ms > 50 || ms < 0) ++slow;
        }
    }
    std::sort(all.begin(), all.end());
    if (all.empty()) return;
    std::printf(
        "\n%d telnet callers at once through inetutils-inetd, %zu keys: ms from a key to\n"
        "its frame's last byte: median %d, p90 %d, max %d; over 50 ms (goal 0): %d;"
        " finished: %d\n",
        kCallers, all.size(), all[all.size() / 2], all[(all.size() * 9) / 10], all.back(), slow,
        finished.load());
}

// The program measured; BENCH_ISSUEVIEW may name another build of it, to compare.
const char* Issueview() {
    const char* other = std::getenv("BENCH_ISSUEVIEW");
    return other != nullptr && *other != '\0' ? other : ISSUEVIEW_PATH;
}

constexpr size_t kFloodBytes = 1 << 20;

double CpuSeconds(const rusage& usage) {
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec +
           usage.ru_stime.tv_usec / 1e6;
}

// A megabyte of letters on the main menu (each one a key the menu ignores), then the end of
// input, which ends the program as a break; the CPU it used in all (start-up is a few ms).
double FloodCpu(bool telnet) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(telnet ? pair[1] : null, STDOUT_FILENO);
        execl(Issueview(), Issueview(), telnet ? "--telnet" : static_cast<char*>(nullptr),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    const std::string letters(kFloodBytes, 'a');
    if (telnet) {
        TelnetCaller caller(pair[0], "xterm-256color");
        caller.WaitForText("Introduction");
        std::thread reader([&] { caller.WaitClosed(60000); });
        for (size_t sent = 0; sent < letters.size();) {
            const ssize_t n = send(pair[0], letters.data() + sent, letters.size() - sent, 0);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(pair[0], SHUT_WR);
        reader.join();
        pair[0] = -1;  // the caller closed it
    } else {
        for (size_t sent = 0; sent < letters.size();) {
            const ssize_t n = write(pair[0], letters.data() + sent, letters.size() - sent);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        shutdown(pair[0], SHUT_WR);
    }
    rusage usage{};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    if (pair[0] >= 0) close(pair[0]);
    return CpuSeconds(usage);
}

void KeyFlood() {
    std::printf("\nCPU seconds of issueview for 1 MB of typed letters (goal: under 0.5)\n");
    std::printf("  on standard input:    %.2f\n", FloodCpu(false));
    std::printf("  from a telnet caller: %.2f\n", FloodCpu(true));
}

}  // namespace

int main() {
    DialectBytes("ansi-bbs", "ANSI-BBS (ansi-bbs over telnet)",
                 "no scroll region in ANSI.SYS: rows redrawn");
    std::printf("\n");
    DialectBytes("syncterm", "CTerm (SyncTERM over telnet)", "DECSTBM and DL");
    HundredCallers();
    KeyFlood();
}
