// issueview --telnet started per connection by a real inetd on 127.0.0.1: a scripted caller
// negotiates, walks the issue and leaves or hangs up; a BBS terminal's caller gets the PC's
// dialect; the form's echo of an answer holding FFh reaches a BBS caller's screen as typed; a
// hundred callers at once, each its own process, all walk the issue to its end.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "content/labels.h"
#include "tests/bbs/inetd_service.h"
#include "tests/bbs/telnet_caller.h"

namespace {

using bbs::TelnetCaller;

constexpr int WILL = 251, DO = 253;
constexpr int kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;

// The walk every caller takes: each key changes the screen, so each brings one frame.
struct Step {
    std::string_view key;
    const char* what;
};
constexpr Step kWalk[] = {
    {"\x1b[B", "down to Game Reviews"},
    {"\r", "Game Reviews opened"},
    {"\x1b[B", "down to the second review"},
    {"\r", "the review opened"},
    {"\x1b[B", "a line down"},
    {"\x1b[A", "a line up"},
    {"\x1b", "back to the reviews"},
    {"\x1b", "back to the main menu"},
};

class TelnetInetd : public testing::Test {
  protected:
    void SetUp() override {
        if (!service_.Start(ISSUEVIEW_PATH)) GTEST_SKIP() << service_.Error();
    }
    bbs::InetdService service_;
};

// Presses the key and waits for the frame it brings.
bool Press(TelnetCaller& caller, std::string_view key) {
    return caller.Press(key) >= 0;
}

TEST_F(TelnetInetd, CallerNegotiatesWalksAndLeaves) {
    TelnetCaller caller(TelnetCaller::Connect(service_.Port()), "xterm-256color");
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    for (auto [verb, option] : {std::pair{WILL, kEcho},
                                {WILL, kSga},
                                {DO, kSga},
                                {WILL, kBinary},
                                {DO, kBinary},
                                {DO, kNaws},
                                {DO, kTtype}}) {
        EXPECT_TRUE(caller.Offered(verb, option)) << verb << " " << option;
    }
    for (const Step& step : kWalk)
        ASSERT_TRUE(Press(caller, step.key)) << step.what;
    EXPECT_TRUE(caller.WaitForText("Game Reviews")) << caller.Screen().ScreenText();
    caller.Type("\x1b");  // Esc on the main menu leaves: the connection closes
    EXPECT_TRUE(caller.WaitClosed());
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

TEST_F(TelnetInetd, BbsTerminalGetsThePcDialectAndMayHangUp) {
    TelnetCaller caller(TelnetCaller::Connect(service_.Port()), "SyncTERM");
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    // No private modes but CTerm's own line wrap switch.
    std::string data = caller.Data();
    for (std::string_view wrap : {"\x1b[?7l", "\x1b[?7h"}) {
        for (size_t at = data.find(wrap); at != std::string::npos; at = data.find(wrap))
            data.erase(at, wrap.size());
    }
    EXPECT_EQ(data.find("\x1b[?"), std::string::npos);
    caller.Type("\x1b[B\r");
    ASSERT_TRUE(caller.WaitForText(std::string(content::kReviewLabels[0])))
        << caller.Screen().ScreenText();
    caller.HangUp();
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs))
        << "the program outlived its caller";
}

// A BBS caller types ÿ (98h) and FFh into the form: telnet carries FFh as IAC IAC both ways, and
// a stray IAC would swallow the byte after it, so the rest of the answer would land a cell early.
TEST(TelnetInetdForm, AnswerHoldingFfhIsEchoedAsTyped) {
    bbs::InetdService service;
    if (!service.Start(SITEAPP_PATH)) GTEST_SKIP() << service.Error();
    TelnetCaller caller(TelnetCaller::Connect(service.Port()), "SyncTERM", 80, 25, true);
    ASSERT_TRUE(caller.WaitForText("Board's Name:")) << caller.Screen().ScreenText();
    for (std::string answer : {"Cinder Hollow BBS", "Second", "Third", "Fourth"}) {
        caller.Type(answer + "\r\n");
        ASSERT_TRUE(caller.WaitForText(answer)) << caller.Screen().ScreenText();
    }
    // FFh arrives as IAC IAC and is the PC's blank; the bytes after it keep their places.
    caller.Type("Ma\x98tre \xff end");
    // ÿ, then FFh shown as the PC shows it, a blank over the field's blank, then the rest.
    EXPECT_TRUE(caller.WaitForText("Ma\xc3\xbftre   end")) << caller.Screen().ScreenText();
    caller.HangUp();
    EXPECT_TRUE(service.WaitNoChildren(bbs::kCallerTimeoutMs)) << "the form outlived its caller";
}

TEST_F(TelnetInetd, HundredCallersAtOnceEachWalkTheIssue) {
    constexpr int kCallers = 100;
    std::atomic<int> finished{0};
    std::vector<std::string> failures(kCallers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCallers; ++i) {
        threads.emplace_back([&, i] {
            // inetutils-inetd listens with a backlog of 10: callers a few ms apart, as real ones
            // come, rather than all in one instant, whose overflow TCP retries only after seconds.
            std::this_thread::sleep_for(std::chrono::milliseconds(20 * i));
            const int fd = TelnetCaller::Connect(service_.Port());
            if (fd < 0) {
                failures[i] = std::string("no connection: ") + std::strerror(errno);
                return;
            }
            TelnetCaller caller(fd, "xterm-256color");
            if (!caller.WaitForText("Introduction", 60000)) {
                failures[i] = caller.Closed() ? "closed before the main menu" : "no main menu";
                return;
            }
            for (const Step& step : kWalk) {
                if (!Press(caller, step.key)) {
                    failures[i] = step.what;
                    return;
                }
            }
            caller.Type("\x1b");
            if (caller.WaitClosed(60000)) ++finished;
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < kCallers; ++i)
        EXPECT_EQ(failures[i], "") << "caller " << i;
    EXPECT_EQ(finished.load(), kCallers);
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

}  // namespace
