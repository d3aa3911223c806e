// The README's whole SSH recipe on a real account: the account made with the README's own
// commands, its Match block in a real sshd on a port of 127.0.0.1 (PAM on, as Debian's sshd has
// it), and a caller who logs in with the empty password. Beside it, the account a sysop makes the
// usual way (a system account whose shell is nologin): sshd runs ForceCommand through the
// account's shell, so that one only ever says "This account is currently not available.".
// Needs root (it adds and removes accounts) and sshd.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/bbs/loopback_sshd.h"
#include "tests/e2e/pty_screen.h"

namespace {

constexpr char kSshd[] = "/usr/sbin/sshd";
constexpr char kSsh[] = "/usr/bin/ssh";
constexpr char kKeygen[] = "/usr/bin/ssh-keygen";
constexpr int kWaitMs = 30000;  // only stops a hung test: a loaded machine starts sshd and ssh late

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fenced block of the README that starts with the line `first`, up to its fence.
std::string ReadmeBlock(const std::string& first) {
    const std::string readme = ReadAll(README_PATH);
    const size_t start = readme.find("\n" + first);
    if (start == std::string::npos) return "";
    const size_t end = readme.find("```", start);
    return readme.substr(start + 1, end - start - 1);
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

int Shell(const std::string& command) {
    return std::system(command.c_str());
}

class SshAccount : public testing::Test {
  protected:
    void SetUp() override {
        if (getuid() != 0) GTEST_SKIP() << "needs root, to add an account";
        for (const char* tool : {kSshd, kSsh, kKeygen, "/usr/sbin/useradd"}) {
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is missing (sh tools/ensure-deps.sh test)";
        }
        // A name of this run's own, so that no real qax account is touched.
        user_ = "qaxt" + std::to_string(getpid() % 100000);
        mkdir("/run/sshd", 0755);
        char pattern[] = "/tmp/qax-sshacct-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        chmod(folder_.c_str(), 0755);
        ASSERT_EQ(Shell(std::string(kKeygen) + " -q -t ed25519 -N '' -f " + folder_ +
                        "/host_key >/dev/null 2>&1"),
                  0);
        // The caller's ssh answers the password prompt with nothing.
        std::ofstream(folder_ + "/askpass") << "#!/bin/sh\necho\n";
        chmod((folder_ + "/askpass").c_str(), 0755);
        std::string block = ReadmeBlock("Match User qax\n");
        ASSERT_FALSE(block.empty()) << "no Match block in the README";
        Replace(block, "Match User qax", "Match User " + user_);
        Replace(block, "/usr/bin/issueview", ISSUEVIEW_PATH);
        ASSERT_NE(block.find(" QAX_IDLE_SECONDS="), std::string::npos)
            << "no idle limit: " << block;
        if (!idleSeconds_.empty()) {
            const size_t at = block.find("QAX_IDLE_SECONDS=") + 17;
            block.replace(at, block.find_first_of(" \n", at) - at, idleSeconds_);
        }
        // Debian's sshd_config as it comes, but for the port and host key, then the block.
        const bbs::Listening listening = bbs::StartLoopbackSshd(
            kSshd, folder_,
            "KbdInteractiveAuthentication no\nUsePAM yes\nAcceptEnv LANG LC_*\n" + block, kWaitMs);
        pid_ = listening.pid;
        port_ = listening.port;
        if (pid_ <= 0) GTEST_SKIP() << "sshd did not listen: " << ReadAll(folder_ + "/sshd.log");
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (made_) Shell("userdel --remove " + user_ + " >/dev/null 2>&1");
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // Runs commands that make the account `qax`, for this run's name and home instead.
    void MakeAccount(std::string commands) {
        Replace(commands, "/var/lib/qax ", folder_ + "/home ");
        Replace(commands, " qax\n", " " + user_ + "\n");
        made_ = true;
        ASSERT_EQ(Shell("set -e\n" + commands), 0) << commands;
    }

    // The caller's ssh in a pseudo-terminal: password logins only, the empty password.
    bool Call(e2e::PtyScreen& screen) {
        e2e::StartOptions options;
        options.environment = {{"HOME", folder_},
                               {"SSH_ASKPASS", folder_ + "/askpass"},
                               {"SSH_ASKPASS_REQUIRE", "force"},
                               {"DISPLAY", ""}};
        return screen.Start(
            kSsh,
            {kSsh, "-tt", "-F", "/dev/null", "-o", "PubkeyAuthentication=no", "-o",
             "PreferredAuthentications=password", "-o", "NumberOfPasswordPrompts=1", "-o",
             "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
             "LogLevel=ERROR", "-p", std::to_string(port_), user_ + "@127.0.0.1"},
            options);
    }

    std::string idleSeconds_;  // in place of the block's own limit, where set
    std::string folder_, user_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool made_ = false;
};

TEST_F(SshAccount, TheReadmesAccountLogsInWithTheEmptyPasswordAndGetsTheIssue) {
    const std::string commands = ReadmeBlock("useradd ");
    ASSERT_FALSE(commands.empty()) << "no account commands in the README";
    MakeAccount(commands);
    e2e::PtyScreen screen;
    ASSERT_TRUE(Call(screen)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Introduction", kWaitMs))
        << screen.ScreenText() << ReadAll(folder_ + "/sshd.log");
    ASSERT_TRUE(screen.WaitQuiet(200, kWaitMs));
    screen.Send("\x1b");  // Esc on the main menu ends the program, and the session with it
    const e2e::ExitStatus status = screen.WaitExit(kWaitMs);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
}

// The block's SetEnv gives the caller the idle limit, here shortened to 2 s: a caller who types
// nothing is told why and the call ends as a door's does.
class SshAccountIdle : public SshAccount {
  protected:
    void SetUp() override {
        idleSeconds_ = "2";
        SshAccount::SetUp();
    }
};

TEST_F(SshAccountIdle, ACallerWhoTypesNothingIsEndedAfterTheBlocksIdleLimit) {
    MakeAccount(ReadmeBlock("useradd "));
    e2e::PtyScreen screen;
    ASSERT_TRUE(Call(screen)) << screen.Error();
    ASSERT_TRUE(screen.WaitForText("Introduction", kWaitMs))
        << screen.ScreenText() << ReadAll(folder_ + "/sshd.log");
    EXPECT_TRUE(screen.WaitForText("No key was pressed for too long.", kWaitMs))
        << screen.ScreenText();
    const e2e::ExitStatus status = screen.WaitExit(kWaitMs);
    EXPECT_TRUE(status.exited);
    EXPECT_EQ(status.code, 255);  // as a break: the remote program's code, through ssh
    EXPECT_FALSE(screen.ScreenContains("^C")) << screen.ScreenText();
}

TEST_F(SshAccount, AnAccountWhoseShellIsNologinNeverGetsTheIssue) {
    MakeAccount("useradd --system --shell /usr/sbin/nologin qax\npasswd -d qax\n");
    e2e::PtyScreen screen;
    ASSERT_TRUE(Call(screen)) << screen.Error();
    EXPECT_TRUE(screen.WaitForText("This account is currently not available.", kWaitMs))
        << screen.ScreenText() << ReadAll(folder_ + "/sshd.log");
    const e2e::ExitStatus status = screen.WaitExit(kWaitMs);
    EXPECT_TRUE(status.exited);
    EXPECT_NE(status.code, 0);
    EXPECT_FALSE(screen.ScreenContains("Introduction"));
}

}  // namespace
