// The real programs as a board's doors: DOOR32.SYS naming the caller's telnet socket (a socket
// pair here, the test on the caller's end), telnet both ways with an answer that holds ÿ and
// FFh, the caller hanging up mid-form, the minutes running out, a door on the board's own
// terminal, and the drop file's faults.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>
#include <vector>

#include "siteapp/form_fields.h"
#include "tests/bbs/door_process.h"
#include "tests/bbs/telnet_caller.h"
#include "tests/e2e/pty_screen.h"

namespace {

using bbs::DoorProcess;
using bbs::TelnetCaller;

constexpr int kAnsi = 1;
constexpr int kWaitMs = 15000;
constexpr char kTimeUp[] = "Your time on the board has run out.";

// Twenty-three answers; the fifth holds ÿ as the PC types it (98h) and the byte FFh, which
// telnet carries as IAC IAC.
std::vector<std::string> Answers() {
    std::vector<std::string> answers = {"Cinder Hollow BBS"};
    for (int i = 2; i <= siteapp::kAnswerCount; ++i)
        answers.push_back("Answer " + std::to_string(i));
    answers[4] = "Ma\x98tre \xff end";
    return answers;
}

TEST(Door32E2e, FormOverTelnetBothWaysWritesTheAnswersAsTyped) {
    DoorProcess door;
    TelnetCaller caller(door.StartWithCaller(SITEAPP_PATH, 30, kAnsi), "");
    ASSERT_TRUE(caller.WaitForText("Board's Name:")) << caller.Screen().ScreenText();
    const std::vector<std::string> answers = Answers();
    for (const std::string& answer : answers) {
        caller.Type(answer + "\r\n");  // Enter as telnet sends it: CR LF
        ASSERT_TRUE(caller.WaitForText(answer.substr(answer.size() - 4)))
            << caller.Screen().ScreenText();
    }
    ASSERT_TRUE(caller.WaitForText("Include your latest creations"))
        << caller.Screen().ScreenText();
    EXPECT_TRUE(caller.WaitClosed());
    const bbs::ExitResult result = door.WaitExit(kWaitMs);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0) << door.ErrorOutput();
    const std::string file = door.ReadFile("Cinsite.qax");
    std::string expected;
    for (const std::string& answer : answers)
        expected += answer + "\r\n";
    ASSERT_GT(file.size(), expected.size());
    EXPECT_EQ(file.substr(file.size() - expected.size()), expected);
    // A door speaks no telnet commands of its own: the board has negotiated. So the echoed FFh
    // came as IAC IAC, or it would have read as a command.
    EXPECT_EQ(caller.Commands(), 0);
    EXPECT_NE(caller.Data().find('\xff'), std::string::npos);
    EXPECT_NE(caller.Data().find("Ma\x98tre \xff end"), std::string::npos);
}

// Hanging up shows as the end of input, or (a caller that stopped reading and went) as EPIPE on
// the next echo.
TEST(Door32E2e, CallerHangingUpMidFormEndsAsBreakWithNoFile) {
    for (bool readSideOnly : {false, true}) {
        SCOPED_TRACE(readSideOnly ? "EPIPE on the next write" : "end of input");
        DoorProcess door;
        const int fd = door.StartWithCaller(SITEAPP_PATH, 30, kAnsi);
        TelnetCaller caller(fd, "");
        ASSERT_TRUE(caller.WaitForText("Board's Name:"));
        caller.Type("Cinder Hollow BBS\r\nAda Lane/34\r\n");
        ASSERT_TRUE(caller.WaitForText("Ada Lane/34"));
        if (readSideOnly) {
            shutdown(fd, SHUT_RD);
            caller.Type("x");
        } else {
            caller.HangUp();
        }
        const bbs::ExitResult result = door.WaitExit(kWaitMs);
        EXPECT_TRUE(result.exited);
        EXPECT_EQ(result.code, 255);
        EXPECT_EQ(door.QaxFiles(), "");
    }
}

TEST(Door32E2e, NoMinutesLeftEndsAtOnceAfterSayingSo) {
    for (const char* program : {SITEAPP_PATH, ISSUEVIEW_PATH}) {
        SCOPED_TRACE(program);
        DoorProcess door;
        TelnetCaller caller(door.StartWithCaller(program, 0, kAnsi), "");
        EXPECT_TRUE(caller.WaitForText(kTimeUp)) << caller.Screen().ScreenText();
        EXPECT_TRUE(caller.WaitClosed());
        const bbs::ExitResult result = door.WaitExit(kWaitMs);
        EXPECT_EQ(result.code, 255);
        EXPECT_EQ(door.QaxFiles(), "");
    }
}

// A minute is the least a board can give: this test waits it out.
TEST(Door32E2e, MinutesRunningOutMidFormEndAsBreak) {
    DoorProcess door;
    TelnetCaller caller(door.StartWithCaller(SITEAPP_PATH, 1, kAnsi), "");
    ASSERT_TRUE(caller.WaitForText("Board's Name:"));
    caller.Type("Cinder Hollow BBS\r\n");
    ASSERT_TRUE(caller.WaitForText("Cinder Hollow BBS"));
    EXPECT_TRUE(caller.WaitForText(kTimeUp, 75000)) << caller.Screen().ScreenText();
    EXPECT_TRUE(caller.WaitClosed());
    const bbs::ExitResult result = door.WaitExit(kWaitMs);
    EXPECT_EQ(result.code, 255);
    EXPECT_EQ(door.QaxFiles(), "");
}

// Comm type 0: the door runs on the board's own terminal, through standard input and output.
TEST(Door32E2e, LocalDoorUsesTheTerminalItRunsOn) {
    DoorProcess door;
    door.WriteFile("door32.sys", DoorProcess::DropFile(0, 0, 0, kAnsi));
    e2e::PtyScreen screen;
    e2e::StartOptions options;
    options.workingDirectory = door.Folder();
    ASSERT_TRUE(screen.Start(ISSUEVIEW_PATH, {ISSUEVIEW_PATH, "--door32", "door32.sys"}, options))
        << screen.Error();
    EXPECT_TRUE(screen.WaitForText(kTimeUp)) << screen.ScreenText();
    const e2e::ExitStatus status = screen.WaitExit();
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 255);
}

// Comm type 1: the handle is the caller's serial line, a terminal in raw mode; no telnet.
TEST(Door32E2e, SerialDoorWorksOnTheLineItIsHanded) {
    DoorProcess door;
    const int line = door.StartOnSerialLine(ISSUEVIEW_PATH, 30, kAnsi);
    ASSERT_GE(line, 0);
    TelnetCaller caller(line, "");  // reads the line's bytes; nothing of telnet is ever sent
    ASSERT_TRUE(caller.WaitForText("Introduction")) << caller.Screen().ScreenText();
    EXPECT_GE(caller.Press("\x1b[B"), 0);  // a key typed on the line moves the highlight
    caller.Type("\x1b");
    const bbs::ExitResult result = door.WaitExit(kWaitMs);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(caller.Commands(), 0);
}

TEST(Door32E2e, FaultsOfTheDropFileAreOneLineAndExitCode2) {
    const struct {
        const char* name;
        std::string text;  // empty: no file at all
        std::string says;
    } cases[] = {
        {"no file", "", "No such file or directory"},
        {"emulation out of range", DoorProcess::DropFile(2, 5, 30, 7), "line 10 (emulation"},
        {"handle not open", DoorProcess::DropFile(2, 200, 30, 1), "the comm handle is not open"},
        {"cut short", "2\r\n5\r\n", "line 3 (baud rate) is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorProcess door;
        if (!c.text.empty()) door.WriteFile("door32.sys", c.text);
        door.Start(ISSUEVIEW_PATH, "--door32 door32.sys");
        const bbs::ExitResult result = door.WaitExit(kWaitMs);
        EXPECT_EQ(result.code, 2);
        const std::string error = door.ErrorOutput();
        EXPECT_EQ(error.rfind("issueview: door file 'door32.sys': ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    }
}

}  // namespace
