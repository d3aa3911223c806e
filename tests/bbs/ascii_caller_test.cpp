// A caller whose terminal knows only 7-bit ASCII: a door whose DOOR32.SYS says emulation 0, and a
// telnet caller with QAX_DIALECT=ascii. Over every screen of both programs (the title, each
// menu, each page of every article, the credits, the introduction, the whole form with an
// answer that holds code page 437 letters and FFh) no frame holds a byte above 7Fh.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "content/article_store.h"
#include "tests/bbs/door_process.h"
#include "tests/bbs/telnet_caller.h"

namespace {

constexpr int kAscii = 0;
constexpr int kQuietMs = 10;  // a frame goes out in one write: a short quiet after it is its end
constexpr std::string_view kDown = "\x1b[B", kEnter = "\r", kEsc = "\x1b", kPgDn = "\x1b[U",
                           kEnd = "\x1b[K", kHome = "\x1b[H";

// Keys that each bring a new screen: a key that changes nothing brings no frame to wait for.
std::vector<std::string_view> IssueWalk() {
    std::vector<std::string_view> walk = {kEnter, kEsc, kDown, kEnter};
    const auto article = [&](int entry) {
        walk.push_back(kEnter);
        const int last = content::kArticleEntries[entry].length - 1200;  // the last page's offset
        for (int offset = 800; offset <= last; offset += 800)
            walk.push_back(kPgDn);
        if (last % 800 != 0) walk.push_back(kEnd);
        if (last > 0) walk.push_back(kHome);
        walk.push_back(kEsc);
    };
    for (int review = 0; review < 9; ++review) {
        article(review);
        walk.push_back(kDown);
    }
    walk.insert(walk.end(), {kEsc, kDown, kEnter});
    for (int item = 0; item < 4; ++item) {
        article(9 + item);
        walk.push_back(kDown);
    }
    walk.insert(walk.end(), {kEsc, kDown, kEnter, kEsc, kEsc});
    return walk;
}

std::vector<std::string> FormWalk() {
    std::vector<std::string> walk = {"Cinder Hollow BBS\r", "Ma\x98tre \xff end\r"};
    for (int i = 2; i < 23; ++i)
        walk.push_back("\r");
    return walk;
}

// The first byte above 7Fh in the caller's data (telnet commands taken out), as text; "" when
// there is none.
std::string FirstHighByte(const std::string& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b > 0x7F) {
            return "byte " + std::to_string(b) + " at " + std::to_string(i) + " after \"" +
                   data.substr(i < 40 ? 0 : i - 40, i < 40 ? i : 40) + "\"";
        }
    }
    return "";
}

// Types each key and waits for the frame it brings; returns how many came.
template <typename Keys>
int Walk(bbs::TelnetCaller& caller, const Keys& keys) {
    int frames = 0;
    for (const auto& key : keys)
        frames += caller.Press(key, kQuietMs) >= 0;
    return frames;
}

struct Program {
    const char* path;
    bool form;
};
constexpr Program kPrograms[] = {{ISSUEVIEW_PATH, false}, {SITEAPP_PATH, true}};

int WalkProgram(bbs::TelnetCaller& caller, const Program& program) {
    const std::string start = program.form ? "Board's Name:" : "Game Reviews";
    EXPECT_TRUE(caller.WaitForText(start)) << caller.Screen().ScreenText();
    if (program.form) return Walk(caller, FormWalk());
    return Walk(caller, IssueWalk());
}

TEST(AsciiCaller, DoorOnAsciiGetsNoByteAbove7Fh) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.path);
        bbs::DoorProcess door;
        bbs::TelnetCaller caller(door.StartWithCaller(program.path, 30, kAscii), "");
        const int frames = WalkProgram(caller, program);
        EXPECT_GE(frames, program.form ? 23 : static_cast<int>(IssueWalk().size()) - 1);
        EXPECT_EQ(FirstHighByte(caller.Data()), "");
        caller.HangUp();
        EXPECT_TRUE(door.WaitExit(bbs::kCallerTimeoutMs).exited);
    }
}

TEST(AsciiCaller, TelnetCallerForcedToAsciiGetsNoByteAbove7Fh) {
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.path);
        char pattern[] = "/tmp/qax-ascii-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        int pair[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(pair[1], STDIN_FILENO);
            dup2(pair[1], STDOUT_FILENO);
            setenv("QAX_DIALECT", "ascii", 1);
            if (chdir(folder.c_str()) != 0) _exit(126);
            execl(program.path, program.path, "--telnet", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pair[1]);
        bbs::TelnetCaller caller(pair[0], "xterm-256color");
        const int frames = WalkProgram(caller, program);
        EXPECT_GE(frames, program.form ? 23 : static_cast<int>(IssueWalk().size()) - 1);
        EXPECT_EQ(FirstHighByte(caller.Data()), "");
        caller.HangUp();
        waitpid(pid, nullptr, 0);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace
