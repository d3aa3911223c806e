// On a bulletin board: the ANSI-BBS dialect's bytes per screen and their time at modem speeds
// (2400 and 9600 bits a second, 8N1: 240 and 960 bytes), beside the title screen's own .ans;
// then a hundred telnet callers at once through a real inetd, each its own issueview, and the
// time from each key to the last byte of its frame; how soon a key that leaves ends a call at
// 2400 bits a second, with frames still on their way; last, the CPU a megabyte of typed letters
// costs the program, on standard input and from a telnet caller.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/bbs/door_process.h"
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

// issueview as a door at 2400 bps (DOOR32.SYS line 3), its caller reading 240 bytes a second;
// keys at the given ms from the start. Ms from the last key to the end of the call, and the
// bytes the caller read.
void LeavingAtModemSpeed(const char* what, std::vector<std::pair<int, const char*>> keys) {
    bbs::DoorProcess door;
    const int fd = door.StartWithCaller(ISSUEVIEW_PATH, 30, 1, {.baud = 2400});
    if (fd < 0) return;
    const auto start = std::chrono::steady_clock::now();
    auto sinceStart = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    long lastKeyMs = 0, bytes = 0;
    size_t next = 0;
    char buffer[24];  // a tenth of a second at 240 bytes a second
    while (sinceStart() < 60000) {
        while (next < keys.size() && sinceStart() >= keys[next].first) {
            const std::string key = keys[next++].second;
            [[maybe_unused]] ssize_t n = send(fd, key.data(), key.size(), MSG_NOSIGNAL);
            lastKeyMs = sinceStart();
        }
        pollfd in{fd, POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) break;
            if (n > 0) bytes += n;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%-44s %6ld ms %6ld bytes\n", what, sinceStart() - lastKeyMs, bytes);
    close(fd);
    door.WaitExit(5000);
}

}  // namespace

int main() {
    DialectBytes("ansi-bbs", "ANSI-BBS (ansi-bbs over telnet)",
                 "no scroll region in ANSI.SYS: rows redrawn");
    std::printf("\n");
    DialectBytes("syncterm", "CTerm (SyncTERM over telnet)", "DECSTBM and DL");
    HundredCallers();
    std::printf(
        "\nLeaving at 2400 bps (a door, its caller reading 240 bytes a second): ms from\n"
        "the last key to the end of the call (goal: under 2000), bytes the caller read\n");
    LeavingAtModemSpeed("Esc 3 s into the title", {{3000, "\x1b"}});
    LeavingAtModemSpeed("Enter at 3 s, Esc at 4 s, Esc at 5 s",
                        {{3000, "\r"}, {4000, "\x1b"}, {5000, "\x1b"}});
    KeyFlood();
}
