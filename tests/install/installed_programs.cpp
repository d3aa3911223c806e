// The installed programs run in a pseudo-terminal read back through libvterm.
#include "tests/install/installed_programs.h"

#include <gtest/gtest.h>

#include "tests/e2e/pty_screen.h"
#include "tests/install/run_command.h"

namespace install_test {

namespace {

// Starts each installed program in a pseudo-terminal, gives it input and holds it to exit code 0:
// one Esc for the viewer, a pipe of answers for the form. ExpectProgramsRun hands each path to its
// own helper, and since a failed ASSERT only leaves the helper it is in, the form is still tried
// when the viewer fails.
constexpr int kTimeoutMs = 30000;  // only stops a hung test

void ExpectViewerRuns(const std::string& path) {
    e2e::PtyScreen screen;
    ASSERT_TRUE(screen.Start(path)) << screen.Error();
    ASSERT_TRUE(screen.WaitFor(
        [&] { return screen.ScreenContains("Introduction") && screen.ScreenContains("Credits"); },
        kTimeoutMs))
        << screen.ScreenText();
    screen.Send("\x1b");
    const e2e::ExitStatus status = screen.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen.ScreenText();
    EXPECT_EQ(status.code, 0);
}

void ExpectFormRuns(const std::string& path) {
    // Declared before screen, so it is destroyed after it and the working directory outlasts the
    // terminal session.
    TemporaryFolder folder;
    e2e::PtyScreen screen;
    e2e::StartOptions options;
    options.workingDirectory = folder.Path();
    options.stdinMode = e2e::StdinMode::Pipe;
    ASSERT_TRUE(screen.Start(path, {}, options)) << screen.Error();
    std::string answers = "Cinder Hollow BBS\n";
    // The BBS name is answer 1, so 2 to 23 bring the total to 23 lines.
    for (int i = 2; i <= 23; ++i)
        answers += "answer " + std::to_string(i) + "\n";
    screen.SendStdin(answers);
    // Ends the input: a further read meets end of file instead of waiting for the timeout.
    screen.CloseStdin();
    const e2e::ExitStatus status = screen.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen.ScreenText();
    EXPECT_EQ(status.code, 0);
    // Cin is the start of the first answer, Cinder Hollow BBS; screen and disk differ in the case
    // of the rest.
    EXPECT_TRUE(screen.ScreenContains("CinSITE.QAX")) << screen.ScreenText();
    const std::string file = ReadFile(folder.Path() + "/Cinsite.qax");
    EXPECT_NE(file.find("\r\nCinder Hollow BBS\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nanswer 23\r\n"), std::string::npos) << file;
}

}  // namespace

void ExpectProgramsRun(const std::string& bin) {
    {
        SCOPED_TRACE(bin + "/issueview");
        ExpectViewerRuns(bin + "/issueview");
    }
    {
        SCOPED_TRACE(bin + "/siteapp");
        ExpectFormRuns(bin + "/siteapp");
    }
}

}  // namespace install_test
