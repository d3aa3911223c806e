// The first screen before a terminal that answers the start-up questions at once: painted once,
// in the colours the answers give. One that answers late gets the names' colours first.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/pty_screen.h"

namespace {

// xterm 379's answers to the burst of questions, byte for byte.
const std::string kXtermAnswers =
    "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 "
    "q\x1b\\\x1b[?2026;0$y\x1b[?69;2$y"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

int Count(const std::string& s, const std::string& what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

TEST(FirstPaint, OnceInTheColoursTheAnswersGive) {
    const struct {
        const char* name;
        int answerDelayMs;
        bool sixteenColoursFirst;  // TERM=xterm's colours before the answers' 24-bit ones
    } cases[] = {
        {"answers at once", 0, false},
        {"answers within the wait", 20, false},
        {"answers after the wait", 80, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::PtyScreen screen;
        e2e::StartOptions o;
        o.environment = {{"TERM", "xterm"}, {"COLORTERM", ""}};
        o.answers.answerToDa1 = kXtermAnswers;
        o.answers.delayMs = c.answerDelayMs;
        ASSERT_TRUE(screen.Start(CONSOLE_PROBE_PATH, {}, o)) << screen.Error();
        ASSERT_TRUE(screen.WaitForText("ready"));
        const std::string& out = screen.Output();
        // The answers' colours, late or not, then the rest of that frame.
        EXPECT_TRUE(screen.WaitFor([&] { return out.find("\x1b[38;2;") != std::string::npos; }))
            << "no 24-bit colour";
        screen.WaitQuiet(300);
        EXPECT_EQ(Count(out, "\x1b[2J"), 1) << "the screen was cleared more than once";
        const std::regex sixteen("\x1b\\[(3|4|9)[0-7][m;]");
        EXPECT_EQ(std::regex_search(out, sixteen), c.sixteenColoursFirst);
        screen.Send("\x1b");
        EXPECT_TRUE(screen.WaitExit(e2e::kDefaultTimeoutMs).exited);
    }
}

}  // namespace
