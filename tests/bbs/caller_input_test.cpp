// What telnet callers type, as a real inetd's programs read it: keys sent in the same packet as
// the terminal type, an arrow key cut by a slow link, a flood of keys, a NUL after CR from a
// caller in BINARY; and the start-up questions asked of a caller on today's terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "content/labels.h"
#include "tests/bbs/inetd_service.h"
#include "tests/bbs/telnet_caller.h"

namespace {

using bbs::TelnetCaller;

// xterm 379's answers to the burst of questions, byte for byte.
const std::string kXtermAnswers =
    "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 q\x1b\\"
    "\x1b[?2026;0$y\x1b[?69;2$y\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

class CallerInput : public testing::Test {
  protected:
    // False, the test marked skipped, where inetd cannot run here (as a user without root).
    bool Serve(const char* program) {
        if (service_.Start(program)) return true;
        [this] { GTEST_SKIP() << service_.Error(); }();
        return false;
    }
    int Connect() const { return TelnetCaller::Connect(service_.Port()); }
    bbs::InetdService service_;
};

// A BBS caller's client sends the first keys with its terminal type: they are the caller's code
// page 437 keys, 84h (ä) and FFh (as IAC IAC) among them, not UTF-8 fragments dropped.
TEST_F(CallerInput, KeysTypedWithTheTerminalTypeAreTheCallersKeys) {
    if (!Serve(SITEAPP_PATH)) return;
    TelnetCaller caller(Connect(), "SyncTERM", 80, 25, true);
    caller.TypeWithTerminalType(
        "\x84"
        "bc\xff"
        "d");
    // ä, b, c, FFh shown as the PC shows it (a blank: U+00A0, or a space where the renderer
    // trusts a cleared cell), d.
    ASSERT_TRUE(
        caller.WaitForText("\xc3\xa4"
                           "bc"))
        << caller.Screen().ScreenText();
    caller.ReadQuiet(200);
    const std::string text = caller.Screen().ScreenText();
    EXPECT_TRUE(text.find("\xc3\xa4"
                          "bc\xc2\xa0"
                          "d") != std::string::npos ||
                text.find("\xc3\xa4"
                          "bc d") != std::string::npos)
        << text;
    caller.HangUp();
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

// Over a link with a 100 ms round trip (every answer that slow) an arrow key's bytes come 40 ms
// apart: still the arrow, not an Esc that would end the program on the main menu.
TEST_F(CallerInput, ArrowCutBySlowLinkIsStillTheArrow) {
    if (!Serve(ISSUEVIEW_PATH)) return;
    TelnetCaller caller(Connect(), "xterm-256color");
    caller.DelayAnswers(100);
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    caller.ReadQuiet(100);
    for (std::string_view piece : {"\x1b", "[", "B"}) {
        caller.Type(piece);
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    caller.Type("\r");  // Game Reviews, if the arrow went down to it
    EXPECT_TRUE(caller.WaitForText(std::string(content::kReviewLabels[0])))
        << (caller.Closed() ? "the program ended: the arrow read as Esc\n" : "")
        << caller.Screen().ScreenText();
    caller.HangUp();
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

// A caller whose first answers were slow (the server busy with others calling at once) and whose
// terminal type then came at once is on a fast link: its Esc is waited for as a fast link's (the
// slow answers alone would have it wait 500 ms), so an Esc with nothing after it for 300 ms
// leaves the main menu, and the program ends.
TEST_F(CallerInput, SlowFirstAnswersThenFastOnesGiveTheFastLinksEscWait) {
    if (!Serve(ISSUEVIEW_PATH)) return;
    TelnetCaller caller(Connect(), "xterm-256color");
    caller.DelayFirstAnswer(400);
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    caller.ReadQuiet(100);
    caller.Type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    caller.Type("[B\r");  // Game Reviews, had the Esc waited for these
    EXPECT_TRUE(caller.WaitClosed()) << caller.Screen().ScreenText();
    EXPECT_FALSE(caller.Screen().Contains(content::kReviewLabels[0]))
        << caller.Screen().ScreenText();
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

// Tens of thousands of keys at once all arrive, in order: a lost x or Backspace would leave its
// mark in the answer.
TEST_F(CallerInput, FloodOfKeysArrivesWholeAndInOrder) {
    if (!Serve(SITEAPP_PATH)) return;
    TelnetCaller caller(Connect(), "xterm-256color");
    ASSERT_TRUE(caller.WaitForText("Board's Name:")) << caller.Screen().ScreenText();
    std::string keys = "Cinder";
    for (int i = 0; i < 30000; ++i)
        keys += "x\x7f";
    keys += " Hollow BBS\r";
    caller.Type(keys);
    caller.Type("Ada Lane\r");
    EXPECT_TRUE(caller.WaitForText("Ada Lane")) << caller.Screen().ScreenText();
    EXPECT_TRUE(caller.Screen().Contains("Cinder Hollow BBS")) << caller.Screen().ScreenText();
    caller.HangUp();
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

// The caller agreed to send BINARY, so it pads no CR: the NUL after this one is the lead of a
// doorway key (Delete, ignored by the field), not a pad that would leave its scan code as an 'S'.
TEST_F(CallerInput, NulAfterCrFromBinaryCallerIsAKey) {
    if (!Serve(SITEAPP_PATH)) return;
    TelnetCaller caller(Connect(), "SyncTERM", 80, 25, true);
    ASSERT_TRUE(caller.WaitForText("Board's Name:")) << caller.Screen().ScreenText();
    caller.Type(std::string("Cinder Hollow BBS\r\0SAda Lane\r", 29));
    EXPECT_TRUE(caller.WaitForText("Ada Lane")) << caller.Screen().ScreenText();
    EXPECT_FALSE(caller.Screen().Contains("SAda")) << caller.Screen().ScreenText();
    caller.HangUp();
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

// The row (1-25) whose text holds utf8; 0 when none does.
int RowHolding(const bbs::ByteScreen& screen, std::string_view utf8) {
    for (int row = 1; row <= 25; ++row) {
        if (screen.RowText(row).find(utf8) != std::string::npos) return row;
    }
    return 0;
}

// A caller's line ends, each between two answers of the form: CR LF, CR NUL (outside BINARY),
// a lone CR and a lone LF are each one Enter, so the second answer lands in the field after the
// first, as two Enters (CR CR) do not; CR LF is one Enter even when its LF comes only after the
// form has taken the CR (a slow link's packets), but CR NUL has ended its line: an LF after it
// is an Enter of its own.
TEST_F(CallerInput, EveryLineEndIsOneEnter) {
    if (!Serve(SITEAPP_PATH)) return;
    const struct {
        const char* name;
        std::string ending;
        int fieldsOn;        // how many fields the second answer is past the first
        bool lfLater;        // the LF after the CR is typed once the cursor moved on
        bool binary = true;  // the caller sends in BINARY; outside it a NUL after CR is padding
    } cases[] = {
        {"CR LF", "\r\n", 1, false},
        {"CR NUL in BINARY: Enter and the null key", std::string("\r\0", 2), 1, false},
        {"lone CR", "\r", 1, false},
        {"lone LF", "\n", 1, false},
        {"CR, and LF later", "\r", 1, true},
        {"two Enters, for contrast", "\r\r", 2, false},
        {"CR NUL outside BINARY", std::string("\r\0", 2), 1, false, false},
        {"CR NUL outside BINARY, and LF later", std::string("\r\0", 2), 2, true, false},
    };
    int oneFieldRows = -1;
    for (const auto& c : cases) {
        TelnetCaller caller(Connect(), "xterm-256color");
        if (!c.binary) caller.RefuseBinary();
        ASSERT_TRUE(caller.WaitForText("Board's Name:")) << caller.Screen().ScreenText();
        if (c.lfLater) {
            const int row = caller.Screen().CursorRow();
            caller.Type("Q1" + c.ending);
            ASSERT_TRUE(caller.WaitFor([&] { return caller.Screen().CursorRow() > row; }))
                << c.name << "\n"
                << caller.Screen().ScreenText();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));  // the link's gap
            caller.Type("\n");
        } else {
            caller.Type("Q1" + c.ending);
        }
        caller.Type("Q2\r");
        ASSERT_TRUE(caller.WaitForText("Q2")) << c.name << "\n" << caller.Screen().ScreenText();
        const int rows = RowHolding(caller.Screen(), "Q2") - RowHolding(caller.Screen(), "Q1");
        if (oneFieldRows < 0) oneFieldRows = rows;
        EXPECT_GT(rows, 0) << c.name << "\n" << caller.Screen().ScreenText();
        EXPECT_EQ(rows == oneFieldRows, c.fieldsOn == 1) << c.name << "\n"
                                                         << caller.Screen().ScreenText();
        caller.HangUp();
    }
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

// Every colour the caller's screen shows, as CellsText writes them (r,g,b).
std::set<std::string> ColoursShown(const std::string& cells) {
    std::set<std::string> colours;
    const std::regex rgb("[0-9]+,[0-9]+,[0-9]+");
    for (auto it = std::sregex_iterator(cells.begin(), cells.end(), rgb);
         it != std::sregex_iterator(); ++it)
        colours.insert(it->str());
    return colours;
}

const std::set<std::string> kVga = {
    "0,0,0",     "0,0,170",     "0,170,0",    "0,170,170",   "170,0,0",   "170,0,170",
    "170,85,0",  "170,170,170", "85,85,85",   "85,85,255",   "85,255,85", "85,255,255",
    "255,85,85", "255,85,255",  "255,255,85", "255,255,255",
};

// A caller on today's terminal is asked what it can do, as a local terminal is: one that answers
// as xterm does gets the VGA palette exactly whatever its type says; one that answers nothing
// keeps the colours its type gives (its own palette's 16).
TEST_F(CallerInput, TodaysTerminalIsAskedForItsColours) {
    if (!Serve(ISSUEVIEW_PATH)) return;
    const struct {
        const char* type;
        std::string answers;
        bool vga;
    } cases[] = {
        {"XTERM", kXtermAnswers, true},
        {"XTERM-256COLOR", kXtermAnswers, true},
        {"XTERM", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.vga ? " answering" : " silent"));
        TelnetCaller caller(Connect(), c.type);
        caller.AnswerQuestions(c.answers);
        ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
        caller.ReadQuiet(300);
        const std::set<std::string> shown = ColoursShown(caller.Screen().CellsText());
        int vga = 0;
        for (const std::string& colour : shown)
            vga += kVga.count(colour) != 0 && colour != "0,0,0" && colour != "255,255,255";
        if (c.vga) {
            for (const std::string& colour : shown)
                EXPECT_EQ(kVga.count(colour), 1u) << colour;
            EXPECT_GT(vga, 2);
        } else {
            EXPECT_EQ(vga, 0);
        }
        caller.HangUp();
    }
    EXPECT_TRUE(service_.WaitNoChildren(bbs::kCallerTimeoutMs));
}

}  // namespace
