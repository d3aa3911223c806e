// DOOR32.SYS as boards write it, and the faults a sysop's setup can put in it.
#include "console/terminal/door32.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace console;

// The parser goes by this length, not a terminator, so an empty string arrives as length 0.
int Parse(const std::string& text, Door32& door) {
    return ParseDoor32(text.data(), static_cast<int>(text.size()), door);
}

TEST(Door32, ValuesAsBoardsWriteThem) {
    const std::string crlf =
        "2\r\n7\r\n38400\r\nSynchronet 3.20\r\n12\r\nJoe Caller\r\nJoe\r\n50\r\n41\r\n1\r\n3\r\n";
    Door32 door{};
    // A fault leaves the door unfilled, so the field checks below run only after a 0.
    ASSERT_EQ(Parse(crlf, door), 0);
    EXPECT_EQ(door.link, DoorLink::kTelnet);
    EXPECT_EQ(door.handle, 7);
    EXPECT_EQ(door.baud, 38400);
    EXPECT_EQ(door.minutesLeft, 41);
    EXPECT_EQ(door.emulation, DoorEmulation::kAnsi);
    EXPECT_EQ(door.node, 3);
    // Linux boards end lines in LF alone and may put more after line 11.
    Door32 lf{};
    ASSERT_EQ(Parse("0\n0\n0\nMystic\n1\nA\nB\n10\n5\n0\n1\nextra\n", lf), 0);
    EXPECT_EQ(lf.link, DoorLink::kLocal);
    EXPECT_EQ(lf.emulation, DoorEmulation::kAscii);
    Door32 noEnd{};
    EXPECT_EQ(Parse("1\n4\n2400\nB\n1\nA\nB\n10\n 60 \n4\n2", noEnd), 0);
    EXPECT_EQ(noEnd.minutesLeft, 60);
}

// Lines are checked in ascending order up to the first fault. The twenty nines give -1 once the
// value passes the limit, before it can overflow.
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
        {"cut short before the node", "2\n5\n0\nB\n1\nA\nB\n10\n5\n1\n", 11},
        {"a huge number", "2\n99999999999999999999\n0\nB\n1\nA\nB\n10\n5\n1\n1\n", 2},
    };
    for (const auto& c : cases) {
        Door32 door{};
        // The name tells which row failed, as the loop goes on.
        EXPECT_EQ(Parse(c.text, door), c.line) << c.name;
    }
}

}  // namespace
