// Telnet as a caller's client speaks it: negotiation answered once and never looped, the data
// with its commands taken out, the size and type reported, FFh doubled on the way out. Each case
// is the caller's bytes and the events they give, in order.
#include "console/terminal/link/telnet.h"

#include <gtest/gtest.h>

#include <cstdio>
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

// Bytes as text: printable ASCII as it is, the rest as \xHH.
std::string Escaped(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", b);
        text += b >= ' ' && b < 0x7F && b != '\\' ? std::string(1, c) : std::string(hex);
    }
    return text;
}

// An event as a line: "data a\x0D", "send FF FB 01", "break", "size 132x50", "type syncterm",
// "answer 24 on", "bare CR", with " trip N" where it showed the smallest round trip yet.
std::string Describe(const TelnetEvent& e) {
    std::string text(reinterpret_cast<const char*>(e.bytes.data()), e.bytes.size());
    std::string line;
    switch (e.kind) {
        case TelnetEventKind::kData:
            line = "data " + Escaped(text);
            break;
        case TelnetEventKind::kSend:
            line = "send";
            for (uint8_t b : e.bytes) {
                char hex[4];
                std::snprintf(hex, sizeof hex, " %02X", b);
                line += hex;
            }
            break;
        case TelnetEventKind::kBreak:
            line = "break";
            break;
        case TelnetEventKind::kWindowSize:
            line = "size " + std::to_string(e.columns) + "x" + std::to_string(e.rows);
            break;
        case TelnetEventKind::kTerminalType:
            line = "type " + text;
            break;
        case TelnetEventKind::kAnswer:
            line = "answer " + std::to_string(e.option) + (e.agreed ? " on" : " off");
            break;
        case TelnetEventKind::kBareCr:
            line = "bare CR";
            break;
    }
    if (e.roundTripMs >= 0) line += " trip " + std::to_string(e.roundTripMs);
    return line;
}

// A caller's session, fed read by read as the device feeds it.
struct Caller {
    TelnetSession s;
    std::string requests;  // what AskForOptions gave

    explicit Caller(bool negotiate) {
        StartTelnet(s, negotiate);
        if (!negotiate) return;
        const std::span<const uint8_t> r = AskForOptions(s);
        requests.assign(reinterpret_cast<const char*>(r.data()), r.size());
    }
    std::vector<std::string> Feed(const std::string& bytes, long nowMs = 0) {
        TelnetInput in{reinterpret_cast<const uint8_t*>(bytes.data()),
                       static_cast<int>(bytes.size()), 0, nowMs};
        std::vector<std::string> events;
        for (TelnetEvent e; NextTelnetEvent(s, in, e);)
            events.push_back(Describe(e));
        return events;
    }
    // The same bytes one read a byte.
    std::vector<std::string> FeedByteByByte(const std::string& bytes) {
        std::vector<std::string> events;
        for (char c : bytes) {
            for (const std::string& line : Feed(std::string(1, c)))
                events.push_back(line);
        }
        return events;
    }
};

// Events with the data runs next to each other joined: how the data is cut into runs depends on
// the reads, what it is does not.
std::vector<std::string> Joined(const std::vector<std::string>& events) {
    std::vector<std::string> joined;
    for (const std::string& e : events) {
        const bool data = e.rfind("data ", 0) == 0;
        if (data && !joined.empty() && joined.back().rfind("data ", 0) == 0) {
            joined.back() += e.substr(5);
        } else {
            joined.push_back(e);
        }
    }
    return joined;
}

constexpr int IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;

struct Case {
    const char* name;
    std::string in;
    std::vector<std::string> events;
};

void RunCases(bool negotiate, const std::string& before, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        Caller caller(negotiate);
        caller.Feed(before);
        EXPECT_EQ(caller.Feed(c.in), c.events) << c.name;
        Caller split(negotiate);
        split.Feed(before);
        EXPECT_EQ(Joined(split.FeedByteByByte(c.in)), Joined(c.events))
            << c.name << ", a byte a read";
    }
}

// Data as runs of the caller's own bytes, the commands taken out: a door's session, whose
// options the board negotiated.
TEST(Telnet, DataWithCommandsTakenOut) {
    RunCases(
        false, "",
        {
            {"plain text is one run", "hello", {"data hello"}},
            {"IAC IAC is the byte FFh, in the run after it",
             Bytes({'a', IAC, IAC, 'b'}),
             {"data a", "data \\xFFb"}},
            {"CR NUL is one Enter, a bare CR",
             Bytes({'x', '\r', 0, 'y'}),
             {"data x\\x0D", "bare CR", "data y"}},
            {"CR LF goes on as it is: the key decoder folds it", "x\r\ny", {"data x\\x0D\\x0Ay"}},
            {"CR NUL LF: the padding out, the CR bare, the LF kept",
             Bytes({'\r', 0, '\n'}),
             {"data \\x0D", "bare CR", "data \\x0A"}},
            {"CR NUL NUL: the second NUL is a key",
             Bytes({'\r', 0, 0}),
             {"data \\x0D", "bare CR", "data \\x00"}},
            {"a NUL elsewhere is a key", Bytes({'x', 0}), {"data x\\x00"}},
            {"NOP, GA and AYT vanish",
             Bytes({'a', IAC, 241, IAC, 249, IAC, 246, 'b'}),
             {"data a", "data b"}},
            {"a subnegotiation with IAC IAC inside",
             Bytes({'a', IAC, SB, 31, 0, 80, IAC, IAC, 0, 25, IAC, SE, 'b'}),
             {"data a", "data b"}},
            {"code page 437 bytes pass as they are", "\x81\xe1\xfe", {"data \\x81\\xE1\\xFE"}},
            {"IP and BRK are the break, in order",
             Bytes({'a', IAC, 244, 'b', IAC, 243}),
             {"data a", "break", "data b", "break"}},
            {"options we do not have are refused once each way",
             Bytes({IAC, DO, 39, IAC, WILL, 33}),
             {"send FF FC 27", "send FF FE 21"}},
        });
}

// After a CR the caller pads with NUL only outside BINARY: in BINARY the NUL is a key of its own.
TEST(Telnet, NulAfterCrIsDataWhenTheCallerSendsBinary) {
    const std::string binary = Bytes({IAC, WILL, 0});
    RunCases(true, "",
             {{"CR NUL outside BINARY: one Enter",
               Bytes({'\r', 0, 'a'}),
               {"data \\x0D", "bare CR", "data a"}}});
    RunCases(true, binary,
             {
                 {"CR NUL in BINARY: Enter and the null key",
                  Bytes({'\r', 0, 'a'}),
                  {"data \\x0D\\x00a"}},
                 {"a doorway key after CR in BINARY", Bytes({'\r', 0, 0x48}), {"data \\x0D\\x00H"}},
                 {"CR LF in BINARY as it is", "\r\na", {"data \\x0D\\x0Aa"}},
                 {"CR IAC IAC in BINARY", Bytes({'\r', IAC, IAC}), {"data \\x0D", "data \\xFF"}},
             });
}

// A bare CR is told where its padding comes, whichever read that is: the LF in a later read is
// then no half of CR LF.
TEST(Telnet, BareCrToldAcrossReads) {
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::vector<std::string>> events;  // of each read
    } cases[] = {
        {"CR NUL, then LF",
         {Bytes({'a', '\r', 0}), "\n"},
         {{"data a\\x0D", "bare CR"}, {"data \\x0A"}}},
        {"CR, then NUL LF",
         {"a\r", Bytes({0, '\n'})},
         {{"data a\\x0D"}, {"bare CR", "data \\x0A"}}},
        {"CR, then LF: CR LF, nothing bare", {"a\r", "\n"}, {{"data a\\x0D"}, {"data \\x0A"}}},
    };
    for (const auto& c : cases) {
        Caller caller(false);
        for (size_t i = 0; i < c.reads.size(); ++i)
            EXPECT_EQ(caller.Feed(c.reads[i]), c.events[i]) << c.name << ", read " << i;
    }
}

// The caller agrees to what we asked: nothing is answered again, but TTYPE's SEND goes out, and
// each answer is told, the first with its round trip; a refusal settles what it refused.
TEST(Telnet, OffersAndAnswersNeverLoop) {
    Caller caller(true);
    EXPECT_EQ(caller.requests, Bytes({IAC, WILL, 1,  IAC, WILL, 3,  IAC, DO,  3,  IAC, WILL,
                                      0,   IAC,  DO, 0,   IAC,  DO, 31,  IAC, DO, 24}));
    EXPECT_FALSE(TelnetSettled(caller.s));
    NoteRepliesSent(caller.s, 1000);
    const std::vector<std::string> agreed = {"answer 1 on trip 30",
                                             "answer 3 on",
                                             "answer 3 on",
                                             "answer 0 on",
                                             "answer 0 on",
                                             "answer 31 on",
                                             "send FF FA 18 01 FF F0",
                                             "answer 24 on"};
    EXPECT_EQ(caller.Feed(Bytes({IAC, DO,  1,    IAC, DO,  3,    IAC, WILL, 3,    IAC, DO,
                                 0,   IAC, WILL, 0,   IAC, WILL, 31,  IAC,  WILL, 24}),
                          1030),
              agreed);
    EXPECT_TRUE(caller.s.ours[kOptionBinary].on);
    RunCases(true, "",
             {
                 {"a refusal of what we asked is not answered",
                  Bytes({IAC, WONT, 24, IAC, WONT, 31}),
                  {"answer 24 off", "answer 31 off"}},
                 {"a request to stop something we do is agreed to, after its answer",
                  Bytes({IAC, DO, 1, IAC, DONT, 1}),
                  {"answer 1 on", "send FF FC 01"}},
             });
    Caller refusing(true);
    refusing.Feed(Bytes({IAC, WONT, 24, IAC, WONT, 31}));
    EXPECT_TRUE(TelnetSettled(refusing.s));
    // The same again, as a confused client might: no state changes, so no answers at all.
    EXPECT_EQ(caller.Feed(Bytes({IAC, DO, 1, IAC, WILL, 31})), std::vector<std::string>{});
}

// A flood of requests fills the reply a read gathers: the commands that do not fit are lost
// whole, never cut.
TEST(Telnet, AFloodOfRequestsIsAnsweredAsFarAsTheReplyHolds) {
    Caller caller(false);
    std::string flood;
    for (int option = 40; option < 100; ++option)
        flood += Bytes({IAC, DO, option});
    TelnetReply reply{};
    TelnetInput in{reinterpret_cast<const uint8_t*>(flood.data()), static_cast<int>(flood.size()),
                   0, 0};
    for (TelnetEvent e; NextTelnetEvent(caller.s, in, e);) {
        ASSERT_EQ(e.kind, TelnetEventKind::kSend);
        GatherReply(reply, e.bytes);
    }
    const std::string sent(reinterpret_cast<const char*>(reply.bytes), reply.length);
    EXPECT_EQ(sent.size(), kTelnetReplyMax / 3 * 3u);
    EXPECT_EQ(sent.substr(0, 6), Bytes({IAC, WONT, 40, IAC, WONT, 41}));
    EXPECT_EQ(caller.Feed(Bytes({IAC, DO, 39})), std::vector<std::string>{"send FF FC 27"});
}

TEST(Telnet, SizeAndTypeReported) {
    Caller caller(true);
    EXPECT_EQ(caller.Feed(Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 132, 0, 50, IAC, SE})),
              (std::vector<std::string>{"answer 31 on", "size 132x50"}));
    EXPECT_FALSE(TelnetSettled(caller.s));
    EXPECT_EQ(
        caller.Feed(Bytes(
            {IAC, WILL, 24, IAC, SB, 24, 0, 'S', 'y', 'n', 'c', 'T', 'E', 'R', 'M', IAC, SE})),
        (std::vector<std::string>{"send FF FA 18 01 FF F0", "answer 24 on", "type syncterm"}));
    EXPECT_TRUE(TelnetSettled(caller.s));
    RunCases(
        true, Bytes({IAC, WILL, 31}),
        {
            {"a window of 255 columns arrives with its byte doubled",
             Bytes({IAC, SB, 31, 0, IAC, IAC, 0, 25, IAC, SE}),
             {"size 255x25"}},
            {"a size of the wrong length is no size", Bytes({IAC, SB, 31, 0, 80, IAC, SE}), {}},
            {"a type with spaces and controls keeps its letters",
             Bytes({IAC, SB, 24, 0, 'V', 'T', ' ', '1', 0x07, '0', '0', IAC, SE}),
             {"type vt100"}},
        });
}

// The round trip is the smallest an answer showed: the option answers timed from our requests,
// the type from its SEND; a slower one later leaves it, and what we never asked for times nothing.
TEST(Telnet, RoundTripIsTheSmallestAnswersShow) {
    const std::string agree = Bytes({IAC, WILL, 24});
    const std::string type = Bytes({IAC, SB, 24, 0, 'A', 'N', 'S', 'I', IAC, SE});
    const struct {
        const char* name;
        long agreedAtMs, typeAtMs;  // the requests go out at 1000 ms
        std::vector<std::string> events;
    } cases[] = {
        {"slow options, fast type",
         1400,
         1410,
         {"send FF FA 18 01 FF F0", "answer 24 on trip 400", "type ansi trip 10"}},
        {"fast options, slow type",
         1020,
         1500,
         {"send FF FA 18 01 FF F0", "answer 24 on trip 20", "type ansi"}},
        {"the same for both",
         1100,
         1300,
         {"send FF FA 18 01 FF F0", "answer 24 on trip 100", "type ansi"}},
    };
    for (const auto& c : cases) {
        Caller caller(true);
        NoteRepliesSent(caller.s, 1000);
        std::vector<std::string> events = caller.Feed(agree, c.agreedAtMs);
        NoteRepliesSent(caller.s, c.agreedAtMs);  // the SEND that agreement called for
        for (const std::string& e : caller.Feed(type, c.typeAtMs))
            events.push_back(e);
        EXPECT_EQ(events, c.events) << c.name;
        // A slower answer later, and a second type, tell nothing of a trip.
        EXPECT_EQ(
            caller.Feed(Bytes({IAC, WILL, 31, IAC, SB, 24, 0, 'X', IAC, SE}), c.typeAtMs + 1000),
            std::vector<std::string>{"answer 31 on"})
            << c.name;
    }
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
