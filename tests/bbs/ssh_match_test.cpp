// issueview behind the README's sshd Match block, as written: a real sshd on a port of 127.0.0.1,
// with a private configuration and host key, runs the program through the block's ForceCommand
// for a caller who logs in with a key; the caller's `ssh -tt` runs in a pseudo-terminal read back
// through libvterm. Whatever locale the caller's client sends (none, or one this host lacks),
// the PC's glyphs arrive as UTF-8, never as DEC line graphics and `#` blocks.
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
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

// The README's Match block, word for word, from its line "Match User qax" to the fence.
std::string ReadmeMatchBlock() {
    const std::string readme = ReadAll(README_PATH);
    const size_t start = readme.find("\nMatch User qax\n");
    if (start == std::string::npos) return "";
    const size_t end = readme.find("```", start);
    return readme.substr(start + 1, end - start - 1);
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// sshd on a private configuration: the host's defaults that matter here (Debian's AcceptEnv),
// key logins only, then the README's block for this test's own user, with the built program.
class SshMatch : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* tool : {kSshd, kSsh, kKeygen}) {
            if (access(tool, X_OK) != 0)
                GTEST_SKIP() << tool << " is missing (sh tools/ensure-deps.sh test)";
        }
        const passwd* me = getpwuid(getuid());
        ASSERT_NE(me, nullptr);
        user_ = me->pw_name;
        // As root, sshd separates privileges into this folder, which its service makes at boot.
        if (getuid() == 0) mkdir("/run/sshd", 0755);
        char pattern[] = "/tmp/qax-sshd-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        for (const char* key : {"host_key", "caller_key"}) {
            const std::string command = std::string(kKeygen) + " -q -t ed25519 -N '' -f " +
                                        folder_ + "/" + key + " >/dev/null 2>&1";
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
        }
        std::filesystem::copy_file(folder_ + "/caller_key.pub", folder_ + "/authorized_keys");
        block_ = ReadmeMatchBlock();
        ASSERT_FALSE(block_.empty()) << "no Match block in the README";
        std::string block = block_;
        Replace(block, "Match User qax", "Match User " + user_);
        Replace(block, "/usr/bin/issueview", ISSUEVIEW_PATH);
        const bbs::Listening listening = bbs::StartLoopbackSshd(
            kSshd, folder_,
            "AuthorizedKeysFile " + folder_ + "/authorized_keys\n" +
                "StrictModes no\nUsePAM no\nKbdInteractiveAuthentication no\n"
                "PasswordAuthentication no\nAcceptEnv LANG LC_*\n" +
                block,
            kWaitMs);
        pid_ = listening.pid;
        port_ = listening.port;
        std::ofstream(folder_ + "/ssh_config") << "Host *\n    SendEnv LANG LC_*\n";
        if (pid_ <= 0) GTEST_SKIP() << "sshd did not listen: " << ReadAll(folder_ + "/sshd.log");
    }
    void TearDown() override {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }

    // The caller's ssh in a pseudo-terminal, with nothing of the test's locale but what is given.
    bool Call(e2e::PtyScreen& screen, std::vector<std::pair<std::string, std::string>> env) {
        e2e::StartOptions options;
        options.environment = std::move(env);
        options.environment.emplace_back("HOME", folder_);
        const std::string port = std::to_string(port_);
        return screen.Start(kSsh,
                            {kSsh, "-tt", "-F", folder_ + "/ssh_config", "-i",
                             folder_ + "/caller_key", "-o", "BatchMode=yes", "-o",
                             "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null", "-o",
                             "LogLevel=ERROR", "-p", port, user_ + "@127.0.0.1"},
                            options);
    }

    std::string folder_, user_, block_;
    int port_ = 0;
    pid_t pid_ = -1;
};

TEST_F(SshMatch, EveryCallerGetsThePcGlyphsInUtf8) {
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
    } cases[] = {
        {"a client that sends no locale", {{"LC_ALL", ""}}},
        // macOS's Terminal sets this, and its ssh sends it; no Linux host has such a locale.
        {"a client that sends LC_CTYPE=UTF-8", {{"LC_ALL", ""}, {"LC_CTYPE", "UTF-8"}}},
        {"a client that sends LANG=C", {{"LC_ALL", ""}, {"LANG", "C"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::PtyScreen screen;
        ASSERT_TRUE(Call(screen, c.env)) << screen.Error();
        ASSERT_TRUE(screen.WaitForText("Introduction", kWaitMs))
            << screen.ScreenText() << ReadAll(folder_ + "/sshd.log");
        ASSERT_TRUE(screen.WaitQuiet(200, kWaitMs));
        EXPECT_EQ(screen.Output().find("\x1b(0"), std::string::npos) << "DEC line graphics";
        EXPECT_NE(screen.Output().find("\xe2\x94"), std::string::npos) << "no box line in UTF-8";
        EXPECT_FALSE(screen.ScreenContains("###")) << screen.ScreenText();
        screen.Send("\x1b");  // Esc on the main menu: the program ends, and the session with it
        const e2e::ExitStatus status = screen.WaitExit(kWaitMs);
        EXPECT_TRUE(status.exited);
        EXPECT_EQ(status.code, 0);
    }
}

// The block's own promise of an empty password, as sshd reads the block for that user.
TEST_F(SshMatch, TheBlockLetsAnEmptyPasswordIn) {
    const std::string command = std::string(kSshd) + " -T -f " + folder_ +
                                "/sshd_config -C user=" + user_ +
                                ",host=caller,addr=127.0.0.1 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string settings;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        settings.append(buffer, n);
    pclose(pipe);
    EXPECT_NE(settings.find("\npermitemptypasswords yes\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("\nforcecommand " + std::string(ISSUEVIEW_PATH) + "\n"),
              std::string::npos)
        << settings;
}

}  // namespace
