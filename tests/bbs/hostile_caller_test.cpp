// Callers a service must survive, as doors on a socket pair and as telnet services under a real
// inetd: one that stops reading and then shuts its sending side, one that breaks while its output
// is stalled, one that types nothing, one whose link is slow (a paced reader at a modem's speed),
// and the keepalive a dropped link needs. Each ends within a bound; the real figures are in the
// notes of whoever measured them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/bbs/byte_screen.h"
#include "tests/bbs/door_process.h"
#include "tests/bbs/inetd_service.h"
#include "tests/bbs/telnet_caller.h"
#include "tests/e2e/pty_screen.h"

namespace {

using bbs::DoorProcess;
using bbs::TelnetCaller;
using Clock = std::chrono::steady_clock;

constexpr int kAnsi = 1;
// What an ending that the program makes at once (a break, a hang-up) must beat: a loaded
// machine's margin; the real figures are far lower.
constexpr int kEndBoundMs = 10000;
// A break or hang-up on a stalled link ends the call within a second of the program's own waits,
// as on a terminal; the rest is room for a loaded machine and a sanitizer's exit.
constexpr int kStalledEndMs = 5000;
// The longest the program sleeps between looks at its idle limit.
constexpr int kIdleCheckMs = 1000;
constexpr char kIdleLine[] = "No key was pressed for too long.";

long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        pollfd out{fd, POLLOUT, 0};
        if (poll(&out, 1, 2000) <= 0) return;  // the program stopped reading keys too
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

// Keys that each bring a new screen, far more than the caller's side of the link holds.
std::string FloodOfFrames(const std::string& program) {
    std::string keys;
    const bool form = program.find("siteapp") != std::string::npos;
    for (int i = 0; i < 60; ++i)
        keys += form ? "Cinder Hollow\b\b\b\b\b\b\b\b\b\b\b\b\b" : "\r\x1b";
    return keys;
}

// A TCP connection whose receive window is small, so that a caller who stops reading stalls the
// program's output soon.
int ConnectSmallWindow(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 2048;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Reads as a link of bytesPerSecond delivers, in tenths of a second, into screen; until the
// program closes (true) or deadline passes.
bool ReadPaced(int fd, int bytesPerSecond, bbs::ByteScreen& screen, Clock::time_point deadline,
               long* bytesRead = nullptr) {
    char buffer[4096];
    const int tick = bytesPerSecond / 10 < 4096 ? bytesPerSecond / 10 : 4096;
    while (Clock::now() < deadline) {
        pollfd in{fd, POLLIN, 0};
        if (poll(&in, 1, 100) > 0) {
            const ssize_t n = recv(fd, buffer, static_cast<size_t>(tick), MSG_DONTWAIT);
            if (n == 0) return true;
            if (n > 0) {
                screen.Feed(std::string_view(buffer, static_cast<size_t>(n)));
                if (bytesRead) *bytesRead += n;
            }
        }
        SleepMs(100);
    }
    return false;
}

struct Program {
    const char* path;
    const char* firstText;  // on the first screen
};
constexpr Program kPrograms[] = {{ISSUEVIEW_PATH, "Introduction"}, {SITEAPP_PATH, "Board's Name:"}};

// What ends a stalled call: the caller's half-close, or one of the break keys.
struct Ending {
    const char* what;
    std::string bytes;  // empty: shutdown(SHUT_WR)
};
const Ending kStalledEndings[] = {
    {"half-close", ""},
    {"Ctrl-\\", "\x1c"},
    {"IAC IP", "\xff\xf4"},
    {"IAC BRK", "\xff\xf3"},
};

// More than the telnet negotiation and the terminal's questions take: the first frame has come.
constexpr int kNegotiationBytes = 100;

// Waits without reading until at least bytes wait unread on fd; false at timeoutMs.
bool UnreadWithin(int fd, int bytes, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int unread = 0;
        if (ioctl(fd, FIONREAD, &unread) == 0 && unread >= bytes) return true;
        if (Clock::now() >= deadline) return false;
        SleepMs(10);
    }
}

void EndStalledCall(int fd, const Ending& ending) {
    if (ending.bytes.empty()) {
        shutdown(fd, SHUT_WR);
    } else {
        SendAll(fd, ending.bytes);
    }
}

TEST(HostileCaller, DoorWithStalledOutputEndsAsBreakAtHalfCloseOrBreak) {
    for (const Program& program : kPrograms) {
        for (const Ending& ending : kStalledEndings) {
            SCOPED_TRACE(std::string(program.path) + ", " + ending.what);
            DoorProcess door;
            const int fd = door.StartWithCaller(program.path, 30, kAnsi, {}, 4096);
            ASSERT_GE(fd, 0);
            SendAll(fd, FloodOfFrames(program.path));
            SleepMs(300);  // the frames pile up against the caller who reads nothing
            const Clock::time_point start = Clock::now();
            EndStalledCall(fd, ending);
            const bbs::ExitResult result = door.WaitExit(kStalledEndMs);
            EXPECT_TRUE(result.exited) << "still running " << MsSince(start) << " ms after";
            EXPECT_EQ(result.code, 255);
            EXPECT_EQ(door.QaxFiles(), "");
            close(fd);
        }
    }
}

class HostileInetdCaller : public testing::Test {
  protected:
    // False, the test marked skipped, where inetd cannot run here (as a user without root).
    bool StartService(const char* program) {
        if (service_.Start(program)) return true;
        [this] { GTEST_SKIP() << service_.Error(); }();
        return false;
    }
    bbs::InetdService service_;
};

TEST_F(HostileInetdCaller, StalledOutputEndsAtHalfCloseOrBreak) {
    for (const Program& program : kPrograms) {
        bbs::InetdService service;
        if (!service.Start(program.path)) GTEST_SKIP() << service.Error();
        for (const Ending& ending : kStalledEndings) {
            SCOPED_TRACE(std::string(program.path) + ", " + ending.what);
            const int fd = ConnectSmallWindow(service.Port());
            ASSERT_GE(fd, 0);
            SendAll(fd, FloodOfFrames(program.path));
            // Past the negotiation's wait for a caller who answers nothing: the first frame came.
            ASSERT_TRUE(UnreadWithin(fd, kNegotiationBytes + 1, bbs::kCallerTimeoutMs));
            const Clock::time_point start = Clock::now();
            EndStalledCall(fd, ending);
            EXPECT_TRUE(service.WaitNoChildren(kStalledEndMs))
                << "still running " << MsSince(start) << " ms after";
            close(fd);
        }
    }
}

// The idle limit counts from the last key: keys typed more often keep the call; then one line
// says why it ends, and it ends as a break.
TEST(HostileCaller, DoorCallerTypingNothingIsEndedAfterTheIdleLimit) {
    // Keys come about half a second apart: a limit of 2 s leaves room for a loaded machine.
    constexpr int kIdleSeconds = 2;
    setenv("QAX_IDLE_SECONDS", std::to_string(kIdleSeconds).c_str(), 1);
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.path);
        DoorProcess door;
        const int fd = door.StartWithCaller(program.path, 30, kAnsi);
        TelnetCaller caller(fd, "");
        ASSERT_TRUE(caller.WaitForText(program.firstText)) << caller.Screen().ScreenText();
        for (int i = 0; i < 4; ++i) {
            caller.Type("\x1b[B");  // Down: a key on every screen of both
            caller.ReadQuiet(500);
            ASSERT_FALSE(caller.Closed()) << "ended though a key came " << i;
        }
        const Clock::time_point start = Clock::now();
        // A client's keepalive (IAC NOP) is no key: sent until the end, it must not put it off.
        while (!caller.Closed() && MsSince(start) < kIdleSeconds * 1000 + kEndBoundMs) {
            SendAll(fd, "\xff\xf1");
            caller.ReadQuiet(300);
        }
        EXPECT_TRUE(caller.Closed()) << "open " << MsSince(start) << " ms after the last key";
        EXPECT_TRUE(caller.WaitForText(kIdleLine, 0)) << caller.Screen().ScreenText();
        // On a row of its own, over nothing the program drew, and no break key the caller never
        // pressed.
        EXPECT_EQ(caller.Screen().RowText(25), kIdleLine) << caller.Screen().ScreenText();
        EXPECT_FALSE(caller.Screen().Contains("^C")) << caller.Screen().ScreenText();
        const bbs::ExitResult result = door.WaitExit(kEndBoundMs);
        EXPECT_EQ(result.code, 255);
        EXPECT_EQ(door.QaxFiles(), "");
    }
    unsetenv("QAX_IDLE_SECONDS");
}

// Started from a shell, the program is the user's own: no idle limit, as the PC had none, unless
// QAX_IDLE_SECONDS is set (as an SSH account's Match block sets it); then it ends as a caller's.
TEST(HostileCaller, LocalRunHasTheIdleLimitOnlyWhereItIsSet) {
    constexpr int kIdleSeconds = 1;
    const struct {
        const char* what;
        bool set;
    } cases[] = {{"QAX_IDLE_SECONDS unset", false}, {"QAX_IDLE_SECONDS=1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        e2e::PtyScreen screen;
        e2e::StartOptions options;
        if (c.set) options.environment = {{"QAX_IDLE_SECONDS", std::to_string(kIdleSeconds)}};
        ASSERT_TRUE(screen.Start(ISSUEVIEW_PATH, {ISSUEVIEW_PATH}, options)) << screen.Error();
        ASSERT_TRUE(screen.WaitForText("Introduction")) << screen.ScreenText();
        if (!c.set) {
            // With a limit, the run would have ended by now: it counts from before the first paint.
            EXPECT_FALSE(screen.WaitForText(kIdleLine, kIdleSeconds * 1000 + kIdleCheckMs))
                << screen.ScreenText();
            EXPECT_TRUE(screen.Running());
            screen.Send("\x1b");
            EXPECT_EQ(screen.WaitExit().code, 0);
            continue;
        }
        EXPECT_TRUE(screen.WaitForText(kIdleLine, kIdleSeconds * 1000 + kEndBoundMs))
            << screen.ScreenText();
        EXPECT_EQ(screen.WaitExit().code, 255);
    }
}

TEST_F(HostileInetdCaller, TelnetCallerTypingNothingIsEndedAfterTheIdleLimit) {
    setenv("QAX_IDLE_SECONDS", "2", 1);  // inetd hands its environment to the programs it starts
    if (!StartService(ISSUEVIEW_PATH)) return;
    unsetenv("QAX_IDLE_SECONDS");
    TelnetCaller caller(TelnetCaller::Connect(service_.Port()), "xterm-256color");
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    EXPECT_TRUE(caller.WaitForText(kIdleLine)) << caller.Screen().ScreenText();
    EXPECT_TRUE(caller.WaitClosed());
    EXPECT_EQ(caller.Screen().RowText(25), kIdleLine) << caller.Screen().ScreenText();
    EXPECT_FALSE(caller.Screen().Contains("^C")) << caller.Screen().ScreenText();
    EXPECT_TRUE(service_.WaitNoChildren(kEndBoundMs));
}

// Reads what fd receives into got until it holds needle (true), the connection closes or
// timeoutMs passes.
bool ReceiveUntil(int fd, std::string& got, std::string_view needle, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    char buffer[4096];
    while (got.find(needle) == std::string::npos) {
        const long left = timeoutMs - MsSince(start);
        pollfd in{fd, POLLIN, 0};
        if (left <= 0 || poll(&in, 1, static_cast<int>(left)) <= 0) return false;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        got.append(buffer, static_cast<size_t>(n));
    }
    return true;
}

// A caller who agrees to tell its terminal type and then presses the break key before it does:
// the negotiation would wait for the type for its longer wait, yet the call ends on the key,
// well before that wait from the agreement would have run out.
TEST_F(HostileInetdCaller, BreakKeyDuringTheNegotiationIsSeenAtOnce) {
    constexpr long kAgreedWaitMs = 3000;  // the negotiation's wait once the caller agreed
    if (!StartService(ISSUEVIEW_PATH)) return;
    const int fd = TelnetCaller::Connect(service_.Port());
    ASSERT_GE(fd, 0);
    const Clock::time_point agreed = Clock::now();
    SendAll(fd, "\xff\xfb\x18");  // IAC WILL TTYPE, and no answer to anything else
    std::string got;
    // IAC SB TTYPE SEND IAC SE: the server now waits for the type.
    ASSERT_TRUE(ReceiveUntil(fd, got, "\xff\xfa\x18\x01\xff\xf0", bbs::kCallerTimeoutMs));
    SendAll(fd, "\x1c");
    ReceiveUntil(fd, got, std::string_view("\0never", 6), bbs::kCallerTimeoutMs);  // to the close
    EXPECT_LT(MsSince(agreed), kAgreedWaitMs) << "the break waited for the negotiation's end";
    close(fd);
    EXPECT_TRUE(service_.WaitNoChildren(kEndBoundMs));
}

// The screen's first row that holds text, from that text on ("" where none does).
std::string RowWith(const bbs::ByteScreen& screen, std::string_view text) {
    for (int row = 1; row <= 25; ++row) {
        const std::string line = screen.RowText(row);
        const size_t at = line.find(text);
        if (at != std::string::npos) return line.substr(at);
    }
    return "";
}

// A BBS caller who types more than the program holds before its terminal type comes: the type
// still decides the dialect (code page 437 keys read as such, ä drawn as the PC's byte), and
// the keys it holds (the first 4,096 bytes) all count. Those typed past them while the dialect
// is not known have nowhere to wait and are lost; a break key among them is still seen.
struct TypedAhead {
    const char* what;
    int lostBytes;     // typed past the held 4,096
    const char* last;  // the last key, past those
    const char*
        shown;  // the name field, the e typed after the screen came; nullptr: the call ended
};
constexpr TypedAhead kTypedAhead[] = {
    {"4 KB, as much as is held", 0, "",
     " \xc3\xa4"
     "bcde "},
    {"5 KB", 1024, "",
     " \xc3\xa4"
     "bcde "},
    {"5 KB and the break key", 1024, "\x1c", nullptr},
};

TEST_F(HostileInetdCaller, KeysTypedAheadPastTheHeldBufferLeaveTheDialectToTheType) {
    constexpr int kHeld = 4096;
    if (!StartService(SITEAPP_PATH)) return;
    for (const TypedAhead& c : kTypedAhead) {
        SCOPED_TRACE(c.what);
        TelnetCaller caller(TelnetCaller::Connect(service_.Port()), "SyncTERM", 80, 25, true);
        // \x84 is ä in code page 437 (and no UTF-8 at all); each x is taken back by Backspace.
        std::string keys =
            "\x84"
            "bc";
        while (keys.size() < kHeld - 1)
            keys += "x\b";
        keys += "d";
        keys += std::string(static_cast<size_t>(c.lostBytes), 'z');
        keys += c.last;
        caller.TypeBeforeTerminalType(keys);
        if (c.shown == nullptr) {
            EXPECT_TRUE(caller.WaitClosed()) << caller.Screen().ScreenText();
            continue;
        }
        ASSERT_TRUE(caller.WaitForText("Board's Name:")) << caller.Screen().ScreenText();
        caller.Type("e");  // typed after the screen came: the field goes on from the held keys
        std::string row;
        caller.WaitFor([&] {
            row = RowWith(caller.Screen(), "Board's Name:");
            return row.find(c.shown) != std::string::npos;
        });
        EXPECT_NE(row.find(c.shown), std::string::npos) << caller.Screen().ScreenText();
        caller.HangUp();
    }
    EXPECT_TRUE(service_.WaitNoChildren(kEndBoundMs));
}

// The keepalive timer shows on the program's end of the connection.
TEST_F(HostileInetdCaller, TelnetSocketHasKeepalive) {
    if (!StartService(ISSUEVIEW_PATH)) return;
    TelnetCaller caller(TelnetCaller::Connect(service_.Port()), "xterm-256color");
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    const std::string command =
        "ss -tnoH state established '( sport = :" + std::to_string(service_.Port()) + " )' 2>&1";
    std::string shown;
    // The timer shows as keepalive once no sent data waits for its acknowledgement.
    for (int tries = 0; tries < 20 && shown.find("timer:(keepalive") == std::string::npos;
         ++tries) {
        caller.ReadQuiet(100);
        shown.clear();
        if (FILE* ss = popen(command.c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, ss))
                shown += line;
            pclose(ss);
        }
    }
    EXPECT_NE(shown.find("timer:(keepalive"), std::string::npos) << shown;
    caller.HangUp();
    EXPECT_TRUE(service_.WaitNoChildren(kEndBoundMs));
}

// A serial line that takes nothing more (a modem's flow control, here a pseudo-terminal nobody
// reads) must not hold the program in write(): the break key still ends it.
TEST(HostileCaller, SerialDoorWhoseLineStopsStillSeesTheBreakKey) {
    DoorProcess door;
    const int line = door.StartOnSerialLine(ISSUEVIEW_PATH, 30, kAnsi);
    ASSERT_GE(line, 0);
    TelnetCaller caller(line, "");  // reads the line's bytes; nothing of telnet is ever sent
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    // The Introduction in and out, a repaint each, never read: more than the line holds, in
    // fewer keys than the program's key queue takes while it waits.
    for (int i = 0; i < 14; ++i) {
        caller.Type("\r\x1b");
        SleepMs(60);
    }
    ASSERT_FALSE(door.WaitExit(0).exited);
    const Clock::time_point start = Clock::now();
    caller.Type("\x1c");
    const bbs::ExitResult result = door.WaitExit(kEndBoundMs);
    EXPECT_TRUE(result.exited) << "still running " << MsSince(start) << " ms after";
    EXPECT_EQ(result.code, 255);
}

// At 2400 bps (a door file's line 3) the caller reads 240 bytes a second. A key that leaves
// ends the call soon after, not once every frame drawn before it has crawled through.
struct SlowKeys {
    const char* what;
    const char* keys[3];  // a second apart, the first three seconds into the title
};
constexpr SlowKeys kSlowKeys[] = {
    {"Esc during the title", {"\x1b", nullptr, nullptr}},
    {"Enter, Esc during the Introduction, Esc", {"\r", "\x1b", "\x1b"}},
};

// Soon: the frames drawn before the key would take far longer to crawl through.
constexpr int kSlowLinkEndMs = 5000;

TEST(HostileCaller, SlowLinkEndsSoonAfterTheLeavingKey) {
    for (const SlowKeys& slow : kSlowKeys) {
        SCOPED_TRACE(slow.what);
        DoorProcess door;
        const int fd = door.StartWithCaller(ISSUEVIEW_PATH, 30, kAnsi, {.baud = 2400});
        ASSERT_GE(fd, 0);
        bbs::ByteScreen screen(80, 25, true);
        ASSERT_FALSE(ReadPaced(fd, 240, screen, Clock::now() + std::chrono::seconds(3)));
        Clock::time_point lastKey;
        for (const char* key : slow.keys) {
            if (key == nullptr) break;
            SendAll(fd, key);
            lastKey = Clock::now();
            if (ReadPaced(fd, 240, screen, lastKey + std::chrono::seconds(1))) break;
        }
        EXPECT_TRUE(ReadPaced(fd, 240, screen, lastKey + std::chrono::milliseconds(kSlowLinkEndMs)))
            << "still open " << MsSince(lastKey) << " ms after the last key";
        EXPECT_EQ(door.WaitExit(kEndBoundMs).code, 0);
        close(fd);
    }
}

// A telnet caller at 2400 bps (its side of the link holds little: a small receive buffer, read
// 240 bytes a second), its speed given by QAX_BAUD as a modem gateway's service would: an Esc 3 s
// into the title ends the call within seconds, since no more than the link carries went out
// ahead of it. (With no speed given the title is on its way whole before the link can show its
// speed: bench/telnet_slow_caller.py measures both.)
TEST_F(HostileInetdCaller, SlowTelnetCallerWithItsSpeedGivenEndsSoonAfterEsc) {
    constexpr int kSlowTelnetEndMs = 10000;
    setenv("QAX_BAUD", "2400", 1);  // inetd hands its environment to the programs it starts
    const bool started = StartService(ISSUEVIEW_PATH);
    unsetenv("QAX_BAUD");
    if (!started) return;
    const int fd = ConnectSmallWindow(service_.Port());
    ASSERT_GE(fd, 0);
    bbs::ByteScreen screen(80, 25);
    long bytes = 0;
    ASSERT_FALSE(ReadPaced(fd, 240, screen, Clock::now() + std::chrono::seconds(3), &bytes));
    ASSERT_GT(bytes, kNegotiationBytes) << "no title came";
    SendAll(fd, "\x1b");
    const Clock::time_point esc = Clock::now();
    EXPECT_TRUE(ReadPaced(fd, 240, screen, esc + std::chrono::milliseconds(kSlowTelnetEndMs)))
        << "still open " << MsSince(esc) << " ms after the Esc";
    close(fd);
    EXPECT_TRUE(service_.WaitNoChildren(kEndBoundMs));
}

// Keys during a slow paint: the screen the caller ends up with is the one a fast link shows
// after the same keys, and it comes in fewer bytes than every frame sent in full would take.
TEST(HostileCaller, SlowLinkEndsOnTheScreenAFastLinkShows) {
    const char* keys[] = {"\x1b[B", "\x1b[B", "\x1b[B", "\r", "\x1b[B", "\x1b[B"};
    std::string screens[2];
    for (int slow = 0; slow < 2; ++slow) {
        SCOPED_TRACE(slow ? "19200 bps" : "full speed");
        DoorProcess door;
        const int fd = door.StartWithCaller(ISSUEVIEW_PATH, 30, kAnsi, {.baud = slow ? 19200 : 0});
        ASSERT_GE(fd, 0);
        bbs::ByteScreen screen(80, 25, true);
        const int rate = slow ? 1920 : 1000000;
        ReadPaced(fd, rate, screen, Clock::now() + std::chrono::milliseconds(800));
        for (const char* key : keys) {
            SendAll(fd, key);
            ReadPaced(fd, rate, screen, Clock::now() + std::chrono::milliseconds(150));
        }
        ReadPaced(fd, rate, screen, Clock::now() + std::chrono::seconds(slow ? 4 : 1));
        screens[slow] = screen.CellsText();
        SendAll(fd, "\x1c");
        EXPECT_EQ(door.WaitExit(kEndBoundMs).code, 255);
        close(fd);
    }
    EXPECT_EQ(screens[1], screens[0]);
}

}  // namespace
