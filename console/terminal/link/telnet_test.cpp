// Telnet as a caller's client speaks it: negotiation answered once and never looped, the data
// with its commands taken out, the size and type reported, FFh doubled on the way out.
#include "console/terminal/link/telnet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace console::link;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// Feeds the caller's bytes; returns the data that reaches the key decoder.
std::string Feed(TelnetSession& s, const std::string& bytes) {
    std::string data;
    for (char c : bytes) {
        const int d = TelnetInputByte(s, static_cast<uint8_t>(c));
        if (d >= 0) data += static_cast<char>(d);
    }
    return data;
}

std::string TakeAnswer(TelnetSession& s) {
    std::string a(reinterpret_cast<const char*>(s.answer), static_cast<size_t>(s.answerLength));
    s.answerLength = 0;
    return a;
}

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
        TelnetSession s;
        StartTelnet(s, false);
        EXPECT_EQ(Feed(s, c.in), c.data) << c.name;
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
        TelnetSession s;
        StartTelnet(s, true);
        if (c.callerBinary) Feed(s, Bytes({IAC, WILL, 0}));
        EXPECT_EQ(s.theirs[kOptionBinary].on, c.callerBinary) << c.name;
        EXPECT_EQ(Feed(s, c.in), c.data) << c.name;
    }
}

TEST(Telnet, BreakFromInterruptProcessAndBreak) {
    for (int command : {244, 243}) {
        TelnetSession s;
        StartTelnet(s, false);
        Feed(s, Bytes({IAC, command}));
        EXPECT_TRUE(s.breakSeen) << command;
    }
}

TEST(Telnet, OffersAndAnswersNeverLoop) {
    TelnetSession s;
    StartTelnet(s, true);
    EXPECT_EQ(TakeAnswer(s), Bytes({IAC, WILL, 1,  IAC, WILL, 3,  IAC, DO,  3,  IAC, WILL,
                                    0,   IAC,  DO, 0,   IAC,  DO, 31,  IAC, DO, 24}));
    EXPECT_FALSE(TelnetSettled(s));
    // The caller agrees to what we asked: nothing is answered again, but TTYPE is asked for.
    Feed(s, Bytes({IAC, DO,  1,    IAC, DO,  3,    IAC, WILL, 3,    IAC, DO,
                   0,   IAC, WILL, 0,   IAC, WILL, 31,  IAC,  WILL, 24}));
    EXPECT_EQ(TakeAnswer(s), Bytes({IAC, SB, 24, 1, IAC, SE}));
    EXPECT_TRUE(s.ours[kOptionBinary].on);
    // The same again, as a confused client might: no state changes, so no answers at all.
    Feed(s, Bytes({IAC, DO, 1, IAC, WILL, 31}));
    EXPECT_EQ(TakeAnswer(s), "");
    // Options we do not have are refused once each way.
    Feed(s, Bytes({IAC, DO, 39, IAC, WILL, 33}));
    EXPECT_EQ(TakeAnswer(s), Bytes({IAC, WONT, 39, IAC, DONT, 33}));
    // A request to stop something we do is agreed to.
    Feed(s, Bytes({IAC, DONT, 1}));
    EXPECT_EQ(TakeAnswer(s), Bytes({IAC, WONT, 1}));
    EXPECT_FALSE(s.ours[kOptionEcho].on);
}

TEST(Telnet, SizeAndTypeReported) {
    TelnetSession s;
    StartTelnet(s, true);
    Feed(s, Bytes({IAC, WILL, 31, IAC, SB, 31, 0, 132, 0, 50, IAC, SE}));
    EXPECT_EQ(s.columns, 132);
    EXPECT_EQ(s.rows, 50);
    EXPECT_FALSE(TelnetSettled(s));
    Feed(s,
         Bytes({IAC, WILL, 24, IAC, SB, 24, 0, 'S', 'y', 'n', 'c', 'T', 'E', 'R', 'M', IAC, SE}));
    EXPECT_STREQ(s.terminalType, "syncterm");
    EXPECT_TRUE(TelnetSettled(s));
    // A window of 255 columns arrives with its byte doubled.
    Feed(s, Bytes({IAC, SB, 31, 0, IAC, IAC, 0, 25, IAC, SE}));
    EXPECT_EQ(s.columns, 255);
}

TEST(Telnet, RefusalsSettleToo) {
    TelnetSession s;
    StartTelnet(s, true);
    TakeAnswer(s);
    Feed(s, Bytes({IAC, WONT, 24, IAC, WONT, 31}));
    EXPECT_TRUE(TelnetSettled(s));
    EXPECT_STREQ(s.terminalType, "");
    EXPECT_EQ(TakeAnswer(s), "");  // a refusal of what we asked is not answered
}

TEST(Telnet, OutputDoublesIacAndPadsCrOutsideBinary) {
    TelnetSession s;
    StartTelnet(s, true);
    const std::string frame = Bytes({'a', 0xFF, '\r', '\n', 'b'});
    char out[16];
    int used = 0;
    EXPECT_EQ(EncodeTelnet(s, frame.data(), 5, out, sizeof out, used), 5);
    EXPECT_EQ(std::string(out, used), Bytes({'a', IAC, IAC, '\r', 0, '\n', 'b'}));
    Feed(s, Bytes({IAC, DO, 0}));
    used = 0;
    EncodeTelnet(s, frame.data(), 5, out, sizeof out, used);
    EXPECT_EQ(std::string(out, used), Bytes({'a', IAC, IAC, '\r', '\n', 'b'}));
    // Never a lone IAC at the end of a full buffer: the byte waits for the next one.
    used = 0;
    EXPECT_EQ(EncodeTelnet(s, frame.data() + 1, 1, out, 1, used), 0);
}

}  // namespace
