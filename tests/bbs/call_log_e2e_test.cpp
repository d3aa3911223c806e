// The call log as a board's operator reads it: the real programs, started as inetd starts them
// (a TCP connection on standard input and output) and as a board starts a door, log through the
// C library's syslog to a /dev/log of the test's own (syslog_capture.h).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "siteapp/form_fields.h"
#include "tests/bbs/door_process.h"
#include "tests/bbs/syslog_capture.h"
#include "tests/bbs/telnet_caller.h"

namespace {

using bbs::TelnetCaller;

constexpr int kWaitMs = 20000;  // generous: sanitizer builds and a machine shared with others

// program --telnet for one TCP connection from 127.0.0.1, in folder, with one variable set.
struct TelnetCall {
    // Stays null when a step of the constructor fails, so each test asserts it before using the
    // call.
    std::unique_ptr<TelnetCaller> caller;
    // Names a child still to be reaped; -1 means none was started or Wait has already collected
    // it.
    pid_t pid = -1;

    // Plays inetd in one process: listens on loopback, connects to itself, accepts, then forks a
    // child whose standard streams are the accepted end. The caller object gets the other end. No
    // port is set in the zeroed address, so the kernel picks a free one and getsockname reads it
    // back; test runs side by side therefore do not collide.
    TelnetCall(const char* program, const std::string& folder, const char* variable = nullptr,
               const char* value = nullptr) {
        const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener, 1) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            close(listener);
            return;
        }
        // Connecting before accepting does not deadlock, though both happen in one thread: the
        // kernel completes the connection from the listen queue.
        const int callerFd = TelnetCaller::Connect(ntohs(address.sin_port));
        // The close-on-exec flag belongs to this descriptor and not to its dup2 copies, so the
        // program starts with the connection on 0, 1 and 2 only.
        const int served = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        close(listener);
        if (callerFd < 0 || served < 0) return;
        pid = fork();
        if (pid == 0) {
            // The exit codes tell the failures apart: 126 for the folder, 127 for a program that
            // could not be started.
            if (chdir(folder.c_str()) != 0) _exit(126);
            dup2(served, STDIN_FILENO);
            dup2(served, STDOUT_FILENO);
            dup2(served, STDERR_FILENO);  // as inetd: standard error is the caller's too
            if (variable != nullptr) setenv(variable, value, 1);
            // An ignored signal stays ignored across exec, so the default is put back whatever the
            // test process inherited.
            signal(SIGPIPE, SIG_DFL);
            execl(program, program, "--telnet", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The child must hold the only copies of the served end. With one left open here, the
        // caller would not see the connection end when the program exits.
        close(served);
        caller = std::make_unique<TelnetCaller>(callerFd, "xterm-256color");
    }
    // Ends a child that a failed assertion or a timeout left running. The guard matters: kill with
    // -1 would signal every process this user may signal.
    ~TelnetCall() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    // Polls every 10 ms, up to 2000 times for the 20000 ms limit, so a program that hangs fails
    // its test instead of blocking it. Returns the exit code, or -1 for death by a signal or a
    // timeout; after a timeout pid is kept, and the destructor kills the child.
    int Wait() {
        int status = 0;
        for (int waited = 0; waited < kWaitMs; waited += 10) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
};

// Gives each test its own log capture and its own empty folder, in which the telnet programs run
// and leave their files.
class CallLog : public testing::Test {
  protected:
    void SetUp() override {
        log_ = std::make_unique<bbs::SyslogCapture>();
        // Skipping here keeps the test body from running, but TearDown still runs, with folder_
        // empty.
        if (!log_->Failure().empty()) GTEST_SKIP() << "no syslog of our own: " << log_->Failure();
        char pattern[] = "/tmp/qax-calllog-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps a failed clean-up from throwing.
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    // The two lines of one call.
    std::vector<std::string> Lines() { return log_->Messages(2, kWaitMs); }

    std::unique_ptr<bbs::SyslogCapture> log_;
    std::string folder_;
};

// Used for the end lines, whose number of seconds differs from run to run. A text shorter than the
// lead compares unequal.
bool StartsWith(const std::string& text, const std::string& lead) {
    return text.compare(0, lead.size(), lead) == 0;
}

TEST_F(CallLog, TelnetCallerWhoLeavesWithEsc) {
    TelnetCall call(ISSUEVIEW_PATH, folder_);
    ASSERT_TRUE(call.caller);
    ASSERT_TRUE(call.caller->WaitForText("Game Reviews", kWaitMs));
    call.caller->Type("\x1b");
    ASSERT_EQ(call.Wait(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "start via=telnet from=127.0.0.1");
    EXPECT_TRUE(StartsWith(lines[1], "end how=esc exit=0 seconds=")) << lines[1];
    // The program's name and process, at the informational level of the user facility.
    EXPECT_TRUE(StartsWith(log_->Datagrams()[0], "<14>")) << log_->Datagrams()[0];
    // The search stops at the bracket because the process number after it changes with each run.
    EXPECT_NE(log_->Datagrams()[0].find(" issueview["), std::string::npos);
    // Nothing of it reached the caller, whose socket is standard error too.
    EXPECT_EQ(call.caller->Data().find("via="), std::string::npos);
}

TEST_F(CallLog, HangUpMidFormKeepsNoFileAndLogsNoAnswer) {
    TelnetCall call(SITEAPP_PATH, folder_);
    ASSERT_TRUE(call.caller);
    ASSERT_TRUE(call.caller->WaitForText("Board's Name:", kWaitMs));
    call.caller->Type("Secret Board\r");
    // Lets the program react to the first answer before the line drops, so the hang-up comes in
    // the middle of the form.
    call.caller->ReadQuiet(200);
    call.caller->HangUp();
    ASSERT_EQ(call.Wait(), 255);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "start via=telnet from=127.0.0.1");
    EXPECT_TRUE(StartsWith(lines[1], "end how=hang-up exit=255 seconds=")) << lines[1];
    EXPECT_EQ(lines[1].find("file="), std::string::npos);
    // Searches the raw datagrams, header included, and not just the message texts that Lines
    // returns.
    for (const std::string& datagram : log_->Datagrams())
        EXPECT_EQ(datagram.find("Secret"), std::string::npos) << datagram;
}

TEST_F(CallLog, IdleCaller) {
    TelnetCall call(ISSUEVIEW_PATH, folder_, "QAX_IDLE_SECONDS", "1");
    ASSERT_TRUE(call.caller);
    ASSERT_TRUE(call.caller->WaitForText("No key was pressed for too long.", kWaitMs));
    ASSERT_EQ(call.Wait(), 255);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The exit code is 255 for a hang-up too; only the how field tells the two apart.
    EXPECT_TRUE(StartsWith(lines[1], "end how=idle exit=255 seconds=1")) << lines[1];
}

TEST_F(CallLog, FinishedFormNamesItsFileAsKept) {
    TelnetCall call(SITEAPP_PATH, folder_);
    ASSERT_TRUE(call.caller);
    ASSERT_TRUE(call.caller->WaitForText("Board's Name:", kWaitMs));
    // The first answer and those from 2 to kAnswerCount make one for each field, sent in one go.
    // The first lacks the word "answer", which the last check looks for.
    std::string keys = "Sam Board\r";
    for (int i = 2; i <= siteapp::kAnswerCount; ++i)
        keys += "answer " + std::to_string(i) + "\r";
    call.caller->Type(keys);
    ASSERT_EQ(call.Wait(), 0);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string lead = "end how=done exit=0 seconds=";
    ASSERT_TRUE(StartsWith(lines[1], lead)) << lines[1];
    const size_t file = lines[1].find(" file=\"");
    ASSERT_NE(file, std::string::npos) << lines[1];
    // Skips the 7 characters of the lead and drops the closing quote, so the field has to be the
    // last on the line. With a 25-character path the tail is 33 long, and 33 - 8 gives 25.
    const std::string path = lines[1].substr(file + 7, lines[1].size() - file - 8);
    // Only the length is compared, since the digits change with each run.
    EXPECT_EQ(path.size(), std::string("261231-142252/Samsite.qax").size()) << path;
    // The logged path is relative to the folder the program was started in.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_ + "/" + path)) << path;
    EXPECT_EQ(lines[1].find("answer"), std::string::npos);
}

TEST_F(CallLog, DoorCallNamesNodeAndUser) {
    bbs::DoorProcess door;
    const int callerFd = door.StartWithCaller(ISSUEVIEW_PATH, 30, 1);
    ASSERT_GE(callerFd, 0);
    TelnetCaller caller(callerFd, "ansi-bbs", 80, 25, true);
    ASSERT_TRUE(caller.WaitForText("Game Reviews", kWaitMs));
    caller.Type("\x1c");  // the break key
    const bbs::ExitResult exit = door.WaitExit(kWaitMs);
    ASSERT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 255);
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The board hands a socket pair here, which has no address to log.
    EXPECT_EQ(lines[0], "start via=door node=2 user=\"Ada\"");
    EXPECT_TRUE(StartsWith(lines[1], "end how=break exit=255 seconds=")) << lines[1];
}

// Started from a shell, piped keys: an SSH login's shell (SSH_CLIENT set, as sshd sets it) or
// the operator's own.
TEST_F(CallLog, ShellRunsSayWhetherSshBroughtThem) {
    // SSH_CLIENT holds the client's address, its port and the server's port, parted by spaces; the
    // log line shows just the address. The IPv6 case proves that colons do not cut it short.
    const struct {
        const char* sshClient;
        const char* start;
    } cases[] = {
        {"192.0.2.7 51234 22", "start via=ssh from=192.0.2.7"},
        {"2001:db8::7 51234 22", "start via=ssh from=2001:db8::7"},
        {nullptr, "start via=local"},
    };
    // One capture serves all three runs and Messages counts from its start, so the expected total
    // grows by two a run: the second run waits for 4 lines and checks indexes 2 and 3.
    size_t seen = 0;
    for (const auto& c : cases) {
        int keys[2];
        ASSERT_EQ(pipe(keys), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(keys[0], STDIN_FILENO);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            // The variable is removed for the local case because the tests may themselves run in
            // an SSH login and would pass it on.
            if (c.sshClient != nullptr)
                setenv("SSH_CLIENT", c.sshClient, 1);
            else
                unsetenv("SSH_CLIENT");
            execl(ISSUEVIEW_PATH, ISSUEVIEW_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(keys[0]);
        // One byte fits the pipe's buffer, so this write does not wait for the program to read.
        ASSERT_EQ(write(keys[1], "\x1b", 1), 1);
        close(keys[1]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        seen += 2;
        const std::vector<std::string> lines = log_->Messages(seen, kWaitMs);
        ASSERT_EQ(lines.size(), seen);
        EXPECT_EQ(lines[seen - 2], c.start);
        EXPECT_TRUE(StartsWith(lines[seen - 1], "end how=esc exit=0 seconds=")) << lines[seen - 1];
    }
}

}  // namespace
