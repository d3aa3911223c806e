// Telnet as a caller's client speaks it: negotiation answered once and never looped, the data
// with its commands taken out, the size and type reported, FFh doubled on the way out.
#include "console/terminal/link/telnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace console::link;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// A caller's session and the commands to send it that its bytes called for, as the device
// keeps them over a read.
struct Caller {
    TelnetSession s;
    TelnetReply reply{};
    std::vector<TelnetEventKind> events;  // every event but kData and kNone
    int columns = 0, rows = 0;            // as the last kWindowSize gave them

    explicit Caller(bool negotiate) {
        StartTelnet(s, negotiate);
        if (negotiate) AskForOptions(s, reply);
    }
    // Feeds the caller's bytes; returns the data that reaches the key decoder.
    std::string Feed(const std::string& bytes) {
        std::string data;
        for (char c : bytes) {
            const TelnetEvent e = TelnetInputByte(s, static_cast<uint8_t>(c), reply);
            if (e.kind == TelnetEventKind::kData) data += static_cast<char>(e.byte);
            if (e.kind == TelnetEventKind::kData || e.kind == TelnetEventKind::kNone) continue;
            events.push_back(e.kind);
            if (e.kind == TelnetEventKind::kWindowSize) {
                columns = e.columns;
                rows = e.rows;
            }
        }
        return data;
    }
    std::string TakeReply() {
        std::string a(reinterpret_cast<const char*>(reply.bytes),
                      static_cast<size_t>(reply.length));
        reply.length = 0;
        return a;
    }
};

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

TEST(Telnet, DataWithCommandsTakenOut) {
    const struct {
        const char* name;
        std::string in, data;
    } cases[] = {
        {"IAC IAC is the byte FFh", Bytes({'a', IAC, IAC, 'b'}), Bytes({'a', 0xFF, 'b'})},
        {"CR NUL is one Enter", Bytes({'x', '\r', 0, 'y'}), "x\ry"},
        {"CR LF is one Enter", "x\r\ny", "x\ry"},
        {"a NUL elsewhere is a key", Bytes({'x', 0}), Bytes({'x', 0})},
        {"NOP, GA and AYT vanish", Bytes({'a', IAC, 241, IAC, 249, IAC, 246, 'b'}), "ab"},
        {"a negotiation inside the data", Bytes({'a', IAC, WILL, 3, 'b'}), "ab"},
        {"a subnegotiation with IAC IAC inside",
         Bytes({'a', IAC, SB, 31, 0, 80, IAC, IAC, 0, 25, IAC, SE, 'b'}), "ab"},
        {"code page 437 bytes pass as they are", "\x81\xe1\xfe", "\x81\xe1\xfe"},
    };
    for (const auto& c : cases) {
        Caller caller(false);
        EXPECT_EQ(caller.Feed(c.in), c.data) << c.name;
    }
}

// After a CR the caller pads with NUL only outside BINARY: in BINARY the NUL is a key of its own.
TEST(Telnet, NulAfterCrIsDataWhenTheCallerSendsBinary) {
    const struct {
        const char* name;
        bool callerBinary;
        std::string in, data;
    } cases[] = {
        {"CR NUL outside BINARY: one Enter", false, Bytes({'\r', 0, 'a'}), "\ra"},
        {"CR NUL in BINARY: Enter and the null key", true, Bytes({'\r', 0, 'a'}),
         Bytes({'\r', 0, 'a'})},
        {"a doorway key after CR in BINARY", true, Bytes({'\r', 0, 0x48}), Bytes({'\r', 0, 0x48})},
        {"CR LF in BINARY is still one Enter", true, "\r\na", "\ra"},
        {"CR IAC IAC in BINARY", true, Bytes({'\r', IAC, IAC}), Bytes({'\r', 0xFF})},
    };
    for (const auto& c : cases) {
        Caller caller(true);
        if (c.callerBinary) caller.Feed(Bytes({IAC, WILL, 0}));
        EXPECT_EQ(caller.s.theirs[kOptionBinary].on, c.callerBinary) << c.name;
        EXPECT_EQ(caller.Feed(c.in), c.data) << c.name;
    }
}

TEST(Telnet, BreakFromInterruptProcessAndBreak) {
    for (int command : {244, 243}) {
        Caller caller(false);
        EXPECT_EQ(caller.Feed(Bytes({'a', IAC, command, 'b'})), "ab") << command;
        EXPECT_EQ(caller.events, std::vector<TelnetEventKind>{TelnetEventKind::kBreak}) << command;
    }
}

TEST(Telnet, OffersAndAnswersNeverLoop) {
    Caller caller(true);
    TelnetSession& s = caller.s;
    EXPECT_EQ(caller.TakeReply(), Bytes({IAC, WILL, 1,  IAC, WILL, 3,  IAC, DO,  3,  IAC, WILL,
                                         0,   IAC,  DO, 0,   IAC,  DO, 31,  IAC, DO, 24}));
    EXPECT_FALSE(TelnetSettled(s));
    // The caller agrees to what we asked: nothing is answered again, but TTYPE is asked for.
    // Each answer to a request is told, for its round trip.
    caller.Feed(Bytes({IAC, DO,  1,    IAC, DO,  3,    IAC, WILL, 3,    IAC, DO,
                       0,   IAC, WILL, 0,   IAC, WILL, 31,  IAC,  WILL, 24}));
    EXPECT_EQ(caller.TakeReply(), Bytes({IAC, SB, 24, 1, IAC, SE}));
    EXPECT_EQ(caller.events, std::vector<TelnetEventKind>(7, TelnetEventKind::kAnswer));
    EXPECT_TRUE(s.ours[kOptionBinary].on);
    // The same again, as a confused client might: no state changes, so no answers at all.
    caller.Feed(Bytes({IAC, DO, 1, IAC, WILL, 31}));
    EXPECT_EQ(caller.TakeReply(), "");
    // Options we do not have are refused once each way.
    caller.Feed(Bytes({IAC, DO, 39, IAC, WILL, 33}));
    EXPECT_EQ(caller.TakeReply(), Bytes({IAC, WONT, 39, IAC, DONT, 33}));
    // A request to stop something we do is agreed to.
    caller.Feed(Bytes({IAC, DONT, 1}));
    EXPECT_EQ(caller.TakeReply(), Bytes({IAC, WONT, 1}));
    EXPECT_FALSE(s.ours[kOptionEcho].on);
    EXPECT_EQ(caller.events.size(), 7u);  // none of those answered a request of ours
}

// A flood of requests fills the reply a read gathers: the commands that do not fit are lost
// whole, never cut.
TEST(Telnet, AFloodOfRequestsIsAnsweredAsFarAsTheReplyHolds) {
    Caller caller(false);
    std::string flood;
    for (int option = 40; option < 100; ++option)
        flood += Bytes({IAC, DO, option});
    caller.Feed(flood);
    const std::string reply = caller.TakeReply();
    EXPECT_EQ(reply.size(), kTelnetReplyMax / 3 * 3u);
    EXPECT_EQ(reply.substr(0, 6), Bytes({IAC, WONT, 40, IAC, WONT, 41}));
    caller.Feed(Bytes({IAC, DO, 39}));
    EXPECT_EQ(caller.TakeReply(), Bytes({IAC, WONT, 39}));  // the next read's room is its own
}

TEST(Telnet, SizeAndTypeReported) {
    Caller caller(true);
    TelnetSession& s = caller.s;
    caller.Feed(Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 132, 0, 50, IAC, SE}));
    EXPECT_EQ(s.columns, 132);
    EXPECT_EQ(s.rows, 50);
    EXPECT_EQ(caller.columns, 132);
    EXPECT_EQ(caller.rows, 50);
    EXPECT_FALSE(TelnetSettled(s));
    caller.Feed(
        Bytes({IAC, WILL, 24, IAC, SB, 24, 0, 'S', 'y', 'n', 'c', 'T', 'E', 'R', 'M', IAC, SE}));
    EXPECT_STREQ(s.terminalType, "syncterm");
    EXPECT_TRUE(TelnetSettled(s));
    // A window of 255 columns arrives with its byte doubled.
    caller.Feed(Bytes({IAC, SB, 31, 0, IAC, IAC, 0, 25, IAC, SE}));
    EXPECT_EQ(s.columns, 255);
    EXPECT_EQ(caller.columns, 255);
    EXPECT_EQ(caller.events,
              (std::vector<TelnetEventKind>{
                  TelnetEventKind::kAnswer, TelnetEventKind::kWindowSize, TelnetEventKind::kAnswer,
                  TelnetEventKind::kTerminalType, TelnetEventKind::kWindowSize}));
}

// The round trip is the smallest an answer showed: the option answers timed from our requests,
// the type from its SEND; a slower one later leaves it, and what we never asked for times nothing.
TEST(Telnet, RoundTripIsTheSmallestAnswersShow) {
    const std::string agree = Bytes({IAC, WILL, 24});
    const std::string type = Bytes({IAC, SB, 24, 0, 'A', 'N', 'S', 'I', IAC, SE});
    const struct {
        const char* name;
        long agreedAtMs, typeAtMs;  // the requests go out at 1000 ms
        int roundTripMs;
    } cases[] = {
        {"slow options, fast type", 1400, 1410, 10},
        {"fast options, slow type", 1020, 1500, 20},
        {"the same for both", 1100, 1300, 100},
    };
    for (const auto& c : cases) {
        Caller caller(true);
        TelnetSession& s = caller.s;
        NoteRepliesSent(s, 1000);
        caller.TakeReply();
        int smallest = -1;
        auto feed = [&](const std::string& bytes, long atMs) {
            for (char b : bytes) {
                const TelnetEvent e = TelnetInputByte(s, static_cast<uint8_t>(b), caller.reply);
                if (NoteRoundTrip(s, e.kind, atMs)) smallest = s.roundTripMs;
            }
        };
        feed(agree, c.agreedAtMs);
        NoteRepliesSent(s, c.agreedAtMs);  // the SEND that agreement called for
        feed(type, c.typeAtMs);
        EXPECT_EQ(smallest, c.roundTripMs) << c.name;
        // A slower answer later, and a second type, change nothing.
        feed(Bytes({IAC, WILL, 31, IAC, SB, 24, 0, 'X', IAC, SE}), c.typeAtMs + 1000);
        EXPECT_EQ(s.roundTripMs, c.roundTripMs) << c.name;
    }
}

TEST(Telnet, RefusalsSettleToo) {
    Caller caller(true);
    TelnetSession& s = caller.s;
    caller.TakeReply();
    caller.Feed(Bytes({IAC, WONT, 24, IAC, WONT, 31}));
    EXPECT_TRUE(TelnetSettled(s));
    EXPECT_STREQ(s.terminalType, "");
    EXPECT_EQ(caller.TakeReply(), "");  // a refusal of what we asked is not answered
}

TEST(Telnet, OutputDoublesIacAndPadsCrOutsideBinary) {
    Caller caller(true);
    const TelnetSession& s = caller.s;
    const std::string frame = Bytes({'a', 0xFF, '\r', '\n', 'b'});
    char out[16];
    int used = 0;
    EXPECT_EQ(EncodeTelnet(s, frame.data(), 5, out, sizeof out, used), 5);
    EXPECT_EQ(std::string(out, used), Bytes({'a', IAC, IAC, '\r', 0, '\n', 'b'}));
    caller.Feed(Bytes({IAC, DO, 0}));
    used = 0;
    EncodeTelnet(s, frame.data(), 5, out, sizeof out, used);
    EXPECT_EQ(std::string(out, used), Bytes({'a', IAC, IAC, '\r', '\n', 'b'}));
    // Never a lone IAC at the end of a full buffer: the byte waits for the next one.
    used = 0;
    EXPECT_EQ(EncodeTelnet(s, frame.data() + 1, 1, out, 1, used), 0);
}

}  // namespace
