// The form serving callers as a telnet service starts it (one program a connection, the
// service's umask, the board's folder as working folder), each caller scripted and read back
// through its screen: a hundred and fifty calls finishing in one second all kept, each told its
// own path on one row; the call's folder swapped for a link between its making and the rename;
// the folder's and the file's modes; a break or a signal from the naming to the rename.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "siteapp/form_fields.h"
#include "tests/bbs/telnet_caller.h"
#include "tests/e2e/pty_screen.h"

namespace {

using bbs::TelnetCaller;
using Environment = std::vector<std::pair<std::string, std::string>>;

constexpr int kWaitMs = 20000;  // generous: sanitizer builds and a machine shared with others
constexpr char kOneSecond[] = "1798726972";  // 261231-142252 in UTC
constexpr char kKeptLead[] = "Your application (";
constexpr char kKeptEnd[] = ") was kept on this board.";
constexpr char kSentOnEnd[] = " is QAX WHQ at Cinder Hollow; the SysOp sends it on.";
constexpr char kUpload[] = "Upload your latest creations in ZIPed form.";

// A folder of the test's own, removed with all it holds.
struct TemporaryFolder {
    std::string path;
    explicit TemporaryFolder(const char* name) {
        std::string pattern = std::string("/tmp/qax-") + name + "-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

// program --telnet on one end of a socket pair, as inetd or systemd starts it for a connection:
// in folder, under that umask, with environment added.
struct Call {
    std::unique_ptr<TelnetCaller> caller;
    pid_t pid = -1;
};

Call StartCall(const char* program, const std::string& folder, mode_t umaskBits,
               const Environment& environment = {}) {
    Call call;
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return call;
    call.pid = fork();
    if (call.pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        dup2(pair[1], STDOUT_FILENO);
        umask(umaskBits);
        for (const auto& [name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(program, program, "--telnet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    call.caller = std::make_unique<TelnetCaller>(pair[0], "ansi-bbs", 80, 25, true);
    return call;
}

// The exit code, or 1000 + the signal that ended it, or -1 at timeoutMs.
int WaitExit(pid_t pid, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 10) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
        }
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::vector<std::string> Answers(const std::string& boardName, const std::string& who) {
    std::vector<std::string> answers = {boardName};
    for (int i = 2; i <= siteapp::kAnswerCount; ++i)
        answers.push_back(who + " " + std::to_string(i));
    return answers;
}

// Types the answers once the form is up, each ended by Enter.
bool TypeAnswers(TelnetCaller& caller, const std::vector<std::string>& answers) {
    if (!caller.WaitForText("Board's Name:", kWaitMs)) return false;
    std::string keys;
    for (const std::string& answer : answers)
        keys += answer + "\r";
    caller.Type(keys);
    return true;
}

std::string FileText(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& answer : answers)
        text += answer + "\r\n";
    return text;
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The path the caller's closing line names, checked to stand on one row with the other two
// lines right under it (a line of 80 columns would wrap and push them down); "" when none shows.
std::string PathShown(const TelnetCaller& caller) {
    const bbs::ByteScreen& screen = caller.Screen();
    for (int row = 1; row + 2 <= 25; ++row) {
        const std::string line = screen.RowText(row);
        if (!line.starts_with(kKeptLead)) continue;
        EXPECT_TRUE(line.ends_with(kKeptEnd)) << screen.ScreenText();
        EXPECT_TRUE(screen.RowText(row + 1).ends_with(kSentOnEnd)) << screen.ScreenText();
        EXPECT_EQ(screen.RowText(row + 2), kUpload) << screen.ScreenText();
        const std::string path = line.substr(
            sizeof kKeptLead - 1, line.size() - (sizeof kKeptLead - 1) - (sizeof kKeptEnd - 1));
        // Cells, not bytes: the file's name may hold letters beyond ASCII, in UTF-8 here.
        const auto cells = std::count_if(line.begin(), line.end(),
                                         [](char byte) { return (byte & 0xC0) != 0x80; });
        EXPECT_LE(cells, 79) << line;
        return path;
    }
    return "";
}

// The clock stands still, so every call of the hundred and fifty finishes in one second, fifteen
// side by side. Each is kept in a folder of
// its own, each told its own path on one row, whatever the prefix.
TEST(CallerApplication, OneHundredAndFiftyCallsInOneSecondAreAllKept) {
    constexpr int kCalls = 150, kSideBySide = 15;
    const TemporaryFolder board("board");
    ASSERT_FALSE(board.path.empty());
    // Board names typed in code page 437 (8Eh 99h 9Ah: Ä Ö Ü), and the names their files take.
    const std::vector<std::pair<std::string, std::string>> boards = {
        {"Sam Board", "Samsite.qax"},
        {"", "site.qax"},
        {"Q", "Qsite.qax"},
        {"\x8e\x99\x9a Hub", "\xc3\x84\xc3\x96\xc3\x9csite.qax"},
        {"A/B Board", "A_Bsite.qax"}};
    std::set<std::string> paths;
    for (int first = 0; first < kCalls; first += kSideBySide) {
        std::vector<Call> calls;
        std::vector<std::vector<std::string>> answers;
        for (int n = first; n < first + kSideBySide; ++n) {
            calls.push_back(StartCall(SITEAPP_SLOW_HOST_PATH, board.path, 022,
                                      {{"SITEAPP_CLOCK", kOneSecond}}));
            ASSERT_TRUE(calls.back().caller != nullptr);
            answers.push_back(
                Answers(boards[n % boards.size()].first, "caller " + std::to_string(n)));
        }
        for (size_t i = 0; i < calls.size(); ++i)
            ASSERT_TRUE(TypeAnswers(*calls[i].caller, answers[i]))
                << calls[i].caller->Screen().ScreenText();
        for (size_t i = 0; i < calls.size(); ++i) {
            const int n = first + static_cast<int>(i);
            SCOPED_TRACE("call " + std::to_string(n));
            TelnetCaller& caller = *calls[i].caller;
            ASSERT_TRUE(caller.WaitForText(kUpload, kWaitMs)) << caller.Screen().ScreenText();
            EXPECT_EQ(WaitExit(calls[i].pid, kWaitMs), 0) << caller.Screen().ScreenText();
            const std::string path = PathShown(caller);
            const size_t slash = path.find('/');
            ASSERT_NE(slash, std::string::npos) << caller.Screen().ScreenText();
            EXPECT_TRUE(path.starts_with("261231-142252")) << path;
            EXPECT_EQ(path.substr(slash + 1), boards[n % boards.size()].second);
            EXPECT_TRUE(ReadAll(board.path + "/" + path).ends_with(FileText(answers[i]))) << path;
            EXPECT_TRUE(paths.insert(path).second) << path << " told to two callers";
        }
    }
    // Nothing else in the board's folder: one folder a call, one file in each.
    std::vector<std::string> folders;
    for (const std::string& path : paths)
        folders.push_back(path.substr(0, path.find('/')));
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(Entries(board.path), folders);
    for (const std::string& path : paths)
        EXPECT_EQ(Entries(board.path + "/" + path.substr(0, path.find('/'))).size(), 1u) << path;
}

// Someone who can write the board's folder (no sticky bit) swaps the call's new folder, between
// its making and the rename into it, for a link to a folder elsewhere or for a folder from
// elsewhere that anyone may write. The caller's file never goes there: the call ends with
// access denied, and leaves nothing of its own in the board's folder.
TEST(CallerApplication, AFolderSwappedBeforeTheRenameNeverReceivesTheFile) {
    for (bool link : {true, false}) {
        SCOPED_TRACE(link ? "a symbolic link" : "a folder moved in");
        const TemporaryFolder board("board"), elsewhere("elsewhere");
        ASSERT_FALSE(board.path.empty() || elsewhere.path.empty());
        ASSERT_EQ(chmod(board.path.c_str(), 0777), 0);
        const std::string open = elsewhere.path + "/open";
        ASSERT_EQ(mkdir(open.c_str(), 0777), 0);
        ASSERT_EQ(chmod(open.c_str(), 0777), 0);
        const std::string mark = elsewhere.path + "/mark";
        Call call = StartCall(SITEAPP_SLOW_HOST_PATH, board.path, 022,
                              {{"SITEAPP_SLOW", "folder"}, {"SITEAPP_SLOW_MARK", mark}});
        ASSERT_TRUE(TypeAnswers(*call.caller, Answers("Sam Board", "swapped")));
        ASSERT_TRUE(call.caller->WaitFor([&] { return access(mark.c_str(), F_OK) == 0; }, kWaitMs))
            << "the folder was never made\n"
            << call.caller->Screen().ScreenText();
        const std::vector<std::string> made = Entries(board.path);
        ASSERT_EQ(made.size(), 2u);  // the file's temporary (.siteapp-...) and the folder
        ASSERT_TRUE(made[0].starts_with(".siteapp-")) << made[0];
        const std::string folder = board.path + "/" + made[1];
        ASSERT_EQ(rmdir(folder.c_str()), 0) << folder;
        if (link) {
            ASSERT_EQ(symlink(open.c_str(), folder.c_str()), 0);
        } else {
            ASSERT_EQ(rename(open.c_str(), folder.c_str()), 0);
        }
        EXPECT_EQ(WaitExit(call.pid, kWaitMs), 5);
        call.caller->WaitClosed(kWaitMs);
        EXPECT_TRUE(call.caller->Screen().Contains("Runtime error 005 at 0008:0006."))
            << call.caller->Screen().ScreenText();
        EXPECT_EQ(Entries(board.path), std::vector<std::string>{made[1]}) << "no temporary";
        EXPECT_EQ(Entries(link ? open : folder), std::vector<std::string>{});
    }
}

// A caller's answers hold a real name, an address and a telephone number: serving a caller the
// folder is 0700 and the file 0600 under any umask (a service's is often 022); a local run (the
// board's own operator) keeps the umask's bits.
TEST(CallerApplication, ACallersFolderAndFileAreTheOwnersAlone) {
    const struct {
        bool caller;
        mode_t umask;
        mode_t file;
    } cases[] = {{true, 022, 0600}, {true, 0, 0600}, {false, 022, 0644}, {false, 027, 0640}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.caller ? "caller, umask " : "local, umask ") + std::to_string(c.umask));
        const TemporaryFolder board("board");
        ASSERT_FALSE(board.path.empty());
        const std::vector<std::string> answers = Answers("Sam Board", "private");
        std::string file = board.path + "/Samsite.qax";
        if (c.caller) {
            Call call = StartCall(SITEAPP_PATH, board.path, c.umask);
            ASSERT_TRUE(TypeAnswers(*call.caller, answers));
            ASSERT_TRUE(call.caller->WaitForText(kUpload, kWaitMs))
                << call.caller->Screen().ScreenText();
            EXPECT_EQ(WaitExit(call.pid, kWaitMs), 0);
            const std::string path = PathShown(*call.caller);
            ASSERT_NE(path.find('/'), std::string::npos);
            struct stat folder {};
            ASSERT_EQ(stat((board.path + "/" + path.substr(0, path.find('/'))).c_str(), &folder),
                      0);
            EXPECT_EQ(folder.st_mode & 07777, 0700u);
            file = board.path + "/" + path;
        } else {
            const mode_t before = umask(c.umask);  // the pseudo-terminal's child takes it over
            e2e::PtyScreen screen;
            e2e::StartOptions options;
            options.workingDirectory = board.path;
            const bool started = screen.Start(SITEAPP_PATH, {SITEAPP_PATH}, options);
            umask(before);
            ASSERT_TRUE(started) << screen.Error();
            ASSERT_TRUE(screen.WaitForText("Board's Name:")) << screen.ScreenText();
            for (const std::string& answer : answers) {
                screen.Send(answer + "\r");
                ASSERT_TRUE(screen.WaitForText(answer)) << screen.ScreenText();
            }
            EXPECT_EQ(screen.WaitExit(kWaitMs).code, 0) << screen.ScreenText();
            EXPECT_TRUE(screen.ScreenContains("Send your application (SamSITE.QAX) to"))
                << screen.ScreenText();
        }
        struct stat status {};
        ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
        EXPECT_EQ(status.st_mode & 07777, c.file);
        EXPECT_TRUE(ReadAll(file).ends_with(FileText(answers)));
    }
}

// A break (the break key, or a signal that ends a program) that comes from the new file's
// naming until the rename into the caller's folder waited, and counts as having come before:
// exit 255, no folder, no file, no temporary. One that comes while the rename itself is under
// way comes after the commit point: 0, and the caller's file kept.
TEST(CallerApplication, ABreakFromTheNamingToTheRenameCountsAsBefore) {
    const struct {
        const char* slow;
        int signal;  // 0: the break key typed
        int code;
    } cases[] = {
        {"naming", SIGTERM, 255}, {"naming", 0, 255}, {"folder", SIGTERM, 255},
        {"folder", SIGHUP, 255},  {"folder", 0, 255}, {"rename", SIGTERM, 0},
        {"rename", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.slow) + " " + std::to_string(c.signal));
        const TemporaryFolder board("board"), marks("marks");
        ASSERT_FALSE(board.path.empty() || marks.path.empty());
        const std::string mark = marks.path + "/mark";
        Call call = StartCall(SITEAPP_SLOW_HOST_PATH, board.path, 022,
                              {{"SITEAPP_SLOW", c.slow}, {"SITEAPP_SLOW_MARK", mark}});
        const std::vector<std::string> answers = Answers("Sam Board", "broken off");
        ASSERT_TRUE(TypeAnswers(*call.caller, answers));
        ASSERT_TRUE(call.caller->WaitFor([&] { return access(mark.c_str(), F_OK) == 0; }, kWaitMs))
            << "the slow call never began\n"
            << call.caller->Screen().ScreenText();
        if (c.signal == 0) {
            call.caller->Type("\x1c");
        } else {
            kill(call.pid, c.signal);
        }
        EXPECT_EQ(WaitExit(call.pid, kWaitMs), c.code);
        call.caller->WaitClosed(kWaitMs);
        const std::vector<std::string> left = Entries(board.path);
        if (c.code == 255) {
            EXPECT_EQ(left, std::vector<std::string>{});
            EXPECT_FALSE(call.caller->Screen().Contains(kKeptLead))
                << call.caller->Screen().ScreenText();
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(Entries(board.path + "/" + left[0]), std::vector<std::string>{"Samsite.qax"});
            EXPECT_TRUE(
                ReadAll(board.path + "/" + left[0] + "/Samsite.qax").ends_with(FileText(answers)));
            EXPECT_EQ(PathShown(*call.caller), left[0] + "/Samsite.qax");
        }
    }
}

}  // namespace
