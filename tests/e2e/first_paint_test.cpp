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

constexpr int kRuns = 5;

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
        // Whether an answer beats the program's 50 ms wait also rests on how soon a loaded
        // machine runs the harness and the program, which no test can wait for: a run whose
        // first colours are not the expected ones is run again, a few times. A program that got
        // them wrong would get them wrong every time.
        bool asExpected = false;
        std::string firstColours;
        for (int run = 0; run < kRuns && !asExpected; ++run) {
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
            asExpected = std::regex_search(out, sixteen) == c.sixteenColoursFirst;
            firstColours = out.substr(0, 2000);
            screen.Send("\x1b");
            EXPECT_TRUE(screen.WaitExit(e2e::kDefaultTimeoutMs).exited);
        }
        EXPECT_TRUE(asExpected) << (c.sixteenColoursFirst ? "24-bit" : "16") << " colours first in "
                                << kRuns << " runs, as in the last:\n"
                                << testing::PrintToString(firstColours);
    }
}

}  // namespace
