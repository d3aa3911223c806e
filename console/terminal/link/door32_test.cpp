// DOOR32.SYS as boards write it, and the faults a sysop's setup can put in it.
#include "console/terminal/link/door32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace console::link;

int Parse(const std::string& text, Door32& door) {
    return ParseDoor32(text.data(), static_cast<int>(text.size()), door);
}

TEST(Door32, ValuesAsBoardsWriteThem) {
    const std::string crlf =
        "2\r\n7\r\n38400\r\nSynchronet 3.20\r\n12\r\nJoe Caller\r\nJoe\r\n50\r\n41\r\n1\r\n3\r\n";
    Door32 door{};
    ASSERT_EQ(Parse(crlf, door), 0);
    EXPECT_EQ(door.link, DoorLink::kTelnet);
    EXPECT_EQ(door.handle, 7);
    EXPECT_EQ(door.minutesLeft, 41);
    EXPECT_EQ(door.emulation, DoorEmulation::kAnsi);
    EXPECT_EQ(door.baud, 38400);
    // Linux boards end lines in LF alone and may put more after line 11.
    Door32 lf{};
    ASSERT_EQ(Parse("0\n0\n0\nMystic\n1\nA\nB\n10\n5\n0\n1\nextra\n", lf), 0);
    EXPECT_EQ(lf.link, DoorLink::kLocal);
    EXPECT_EQ(lf.emulation, DoorEmulation::kAscii);
    Door32 noEnd{};
    EXPECT_EQ(Parse("1\n4\n2400\nB\n1\nA\nB\n10\n 60 \n4\n2", noEnd), 0);
    EXPECT_EQ(noEnd.minutesLeft, 60);
    EXPECT_EQ(noEnd.baud, 2400);
    // Line 3 only paces the link: words there leave the pace unknown, and refuse nothing.
    Door32 words{};
    EXPECT_EQ(Parse("2\n7\nTelnet\nB\n1\nA\nB\n10\n5\n1\n1\n", words), 0);
    EXPECT_EQ(words.baud, 0);
}

// The call log names the caller by line 7 and the node by line 11; neither is ever refused.
TEST(Door32, UserNameAndNodeForTheLog) {
    const struct {
        const char* name;
        std::string text;
        std::string user;
        long node;
    } cases[] = {
        {"all eleven lines",
         "2\r\n7\r\n0\r\nB\r\n1\r\nJoe Caller\r\nJoe C\r\n10\r\n41\r\n1\r\n3\r\n", "Joe C", 3},
        {"no node", "2\n7\n0\nB\n1\nA\nSam\n10\n41\n1\n", "Sam", -1},
        {"a node that is no number", "2\n7\n0\nB\n1\nA\nSam\n10\n41\n1\nnode 2\n", "Sam", -1},
        {"an empty user line", "2\r7\r0\rB\r1\rA\r\r10\r41\r1\r12", "", 12},
    };
    for (const auto& c : cases) {
        Door32 door{};
        ASSERT_EQ(Parse(c.text, door), 0) << c.name;
        EXPECT_EQ(std::string(door.userName, static_cast<size_t>(door.userNameLength)), c.user)
            << c.name;
        EXPECT_EQ(door.node, c.node) << c.name;
    }
}

// Boards on other systems end lines in CR alone, or start the file with a UTF-8 byte order mark;
// a board that leaves out the node (line 11), which no door of ours reads, is served too.
TEST(Door32, LineEndsMarksAndShortFilesBoardsWrite) {
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"CR alone", "2\r7\r38400\rBoard\r12\rJoe Caller\rJoe\r50\r41\r1\r3\r"},
        {"byte order mark, CR LF",
         "\xef\xbb\xbf"
         "2\r\n7\r\n0\r\nB\r\n1\r\nA\r\nB\r\n10\r\n41\r\n1\r\n3\r\n"},
        {"byte order mark, LF",
         "\xef\xbb\xbf"
         "2\n7\n0\nB\n1\nA\nB\n10\n41\n1\n3\n"},
        {"line ends mixed", "2\r\n7\n0\rB\r\n1\nA\rB\n10\r41\r\n1\n"},
        {"ten lines, no node", "2\r\n7\r\n0\r\nB\r\n1\r\nA\r\nB\r\n10\r\n41\r\n1\r\n"},
        {"an empty line 4", "2\r7\r0\r\r1\rA\rB\r10\r41\r1"},
    };
    for (const auto& c : cases) {
        Door32 door{};
        ASSERT_EQ(Parse(c.text, door), 0) << c.name;
        EXPECT_EQ(door.link, DoorLink::kTelnet) << c.name;
        EXPECT_EQ(door.handle, 7) << c.name;
        EXPECT_EQ(door.minutesLeft, 41) << c.name;
        EXPECT_EQ(door.emulation, DoorEmulation::kAnsi) << c.name;
    }
}

TEST(Door32, FaultsNameTheirLine) {
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"empty", "", 1},
        {"comm type out of range", "3\n0\n0\nB\n1\nA\nB\n10\n5\n1\n1\n", 1},
        {"handle not a number", "2\nsock\n0\nB\n1\nA\nB\n10\n5\n1\n1\n", 2},
        {"negative minutes", "2\n5\n0\nB\n1\nA\nB\n10\n-1\n1\n1\n", 9},
        {"emulation out of range", "2\n5\n0\nB\n1\nA\nB\n10\n5\n5\n1\n", 10},
        {"cut short before the emulation", "2\n5\n0\nB\n1\nA\nB\n10\n5\n", 10},
        {"CR LF read as two ends (LF CR)", "2\n\r5\n\r0\nB\n1\nA\nB\n10\n5\n1\n", 2},
        {"a byte order mark twice",
         "\xef\xbb\xbf\xef\xbb\xbf"
         "2\n5\n0\nB\n1\nA\nB\n10\n5\n1\n",
         1},
        {"a huge number", "2\n99999999999999999999\n0\nB\n1\nA\nB\n10\n5\n1\n1\n", 2},
    };
    for (const auto& c : cases) {
        Door32 door{};
        EXPECT_EQ(Parse(c.text, door), c.line) << c.name;
    }
}

// A file read only in part names the line its text stops inside; a stop at a line end, or past
// the lines a door reads, is no fault.
TEST(Door32, TextStoppingInsideALineNamesIt) {
    const std::string head = "2\r\n5\r\n38400\r\n";
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"inside line 4", head + std::string(4000, 'B'), 4},
        {"inside line 1", "2", 1},
        {"nothing read", "", 1},
        {"at a line end", head, 0},
        {"after a lone CR", "2\r", 0},
        {"inside line 11", "2\n5\n0\nB\n1\nA\nB\n10\n5\n1\n1", 11},
        {"past line 11", "2\n5\n0\nB\n1\nA\nB\n10\n5\n1\n1\nmore", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LineCutAt(c.text.data(), static_cast<int>(c.text.size())), c.line) << c.name;
    }
}

}  // namespace
