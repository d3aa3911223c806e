// The real programs as a board's doors: DOOR32.SYS naming the caller's telnet socket (a socket
// pair here, the test on the caller's end), telnet both ways with an answer that holds ÿ and
// FFh, the caller hanging up mid-form, the minutes running out, a door on the board's own
// terminal, drop files as other systems' boards write them, and the drop file's faults: files
// that are not regular files, and handles of the wrong kind.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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
constexpr int kWaitMs = 30000;           // only stops a hung test
constexpr int kRefusedWithinMs = 30000;  // a refusal is at once; this only stops a hang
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

// The path a caller's closing line names, read off the caller's screen; "" when none shows.
std::string PathShown(const bbs::ByteScreen& screen) {
    const std::string start = "Your application (";
    const std::string end = ") was kept on this board.";
    for (int row = 1; row <= 25; ++row) {
        const std::string line = screen.RowText(row);
        if (line.starts_with(start) && line.ends_with(end))
            return line.substr(start.size(), line.size() - start.size() - end.size());
    }
    return "";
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
    ASSERT_TRUE(caller.WaitForText("Upload your latest creations")) << caller.Screen().ScreenText();
    EXPECT_TRUE(caller.WaitClosed());
    const bbs::ExitResult result = door.WaitExit(kWaitMs);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.code, 0) << door.ErrorOutput();
    // A caller's file is kept in a folder of its own, which the closing line names.
    const std::string shown = PathShown(caller.Screen());
    EXPECT_EQ(door.QaxFiles(), shown + " ");
    const std::string file = door.ReadFile(shown);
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

// Answers that tell one caller's file from another's; the first names a board "Sam ...".
std::vector<std::string> SamAnswers(const std::string& who) {
    std::vector<std::string> answers = {"Sam Board"};
    for (int i = 2; i <= siteapp::kAnswerCount; ++i)
        answers.push_back(who + " answer " + std::to_string(i));
    return answers;
}

// The names in a folder, "." and ".." left out, each followed by a space.
std::string Entries(const std::string& folder) {
    std::string names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names += name + " ";
    }
    closedir(dir);
    return names;
}

std::string FileText(const std::vector<std::string>& answers) {
    std::string text;
    for (const std::string& answer : answers)
        text += answer + "\r\n";
    return text;
}

// Two callers on two nodes of one board, in the board's one folder, both applying for a board
// "Sam ..." and finishing in the same instant: each file is kept in a folder of its own, and
// each caller is told the path of its own. A local run (the board's operator) in that folder
// still replaces its file.
TEST(Door32E2e, TwoCallersOfOnePrefixEachKeepTheirOwnApplication) {
    constexpr int kRounds = 3;
    DoorProcess board;  // its folder is the board's: the doors' working folder
    std::vector<std::string> kept;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DoorProcess nodes[2];
        std::vector<std::string> answers[2];
        std::unique_ptr<TelnetCaller> callers[2];
        for (int n = 0; n < 2; ++n) {
            nodes[n].RunIn(board.Folder());
            answers[n] =
                SamAnswers("node " + std::to_string(n + 1) + " round " + std::to_string(round));
            callers[n] = std::make_unique<TelnetCaller>(
                nodes[n].StartWithCaller(SITEAPP_PATH, 30, kAnsi), "");
            ASSERT_TRUE(callers[n]->WaitForText("Board's Name:"));
        }
        for (int i = 0; i + 1 < siteapp::kAnswerCount; ++i) {
            for (int n = 0; n < 2; ++n) {
                callers[n]->Type(answers[n][i] + "\r\n");
                ASSERT_TRUE(callers[n]->WaitForText(answers[n][i]))
                    << callers[n]->Screen().ScreenText();
            }
        }
        for (int n = 0; n < 2; ++n)  // the last Enter of both, together
            callers[n]->Type(answers[n].back() + "\r\n");
        for (int n = 0; n < 2; ++n) {
            ASSERT_TRUE(callers[n]->WaitForText("Upload your latest creations"))
                << callers[n]->Screen().ScreenText();
            EXPECT_EQ(nodes[n].WaitExit(kWaitMs).code, 0) << nodes[n].ErrorOutput();
            const std::string path = PathShown(callers[n]->Screen());
            ASSERT_NE(path.find('/'), std::string::npos) << callers[n]->Screen().ScreenText();
            EXPECT_EQ(path.substr(path.find('/')), "/Samsite.qax");
            const std::string file = board.ReadFile(path);
            EXPECT_TRUE(file.ends_with(FileText(answers[n])))
                << path << ", the file this caller was told of, holds: " << file;
            kept.push_back(path.substr(0, path.find('/')));
        }
    }
    // Every call's folder, each holding its one file; nothing else.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(std::unique(kept.begin(), kept.end()), kept.end());
    EXPECT_EQ(static_cast<int>(kept.size()), 2 * kRounds);
    std::string files;
    for (const std::string& folder : kept) {
        files += folder + "/Samsite.qax ";
        EXPECT_EQ(Entries(board.Path(folder)), "Samsite.qax ");
    }
    EXPECT_EQ(board.QaxFiles(), files);

    // The operator at the board's own terminal: its file stands in the folder, replaced.
    board.WriteFile("Samsite.qax", "1/1/1990\r\nthe operator's last application\r\n");
    e2e::PtyScreen screen;
    e2e::StartOptions options;
    options.workingDirectory = board.Folder();
    ASSERT_TRUE(screen.Start(SITEAPP_PATH, {SITEAPP_PATH}, options)) << screen.Error();
    const std::vector<std::string> local = SamAnswers("operator");
    ASSERT_TRUE(screen.WaitForText("Board's Name:")) << screen.ScreenText();
    for (const std::string& answer : local) {
        screen.Send(answer + "\r");
        ASSERT_TRUE(screen.WaitForText(answer)) << screen.ScreenText();
    }
    EXPECT_EQ(screen.WaitExit(kWaitMs).code, 0);
    EXPECT_TRUE(screen.ScreenContains("Send your application (SamSITE.QAX) to"))
        << screen.ScreenText();
    EXPECT_EQ(board.QaxFiles(), files + "Samsite.qax ");
    const std::string file = board.ReadFile("Samsite.qax");
    EXPECT_TRUE(file.ends_with(FileText(local))) << file;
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
        // A row of its own, and no "^C": no break key was pressed.
        EXPECT_EQ(caller.Screen().RowText(25), kTimeUp) << caller.Screen().ScreenText();
        EXPECT_FALSE(caller.Screen().Contains("^C")) << caller.Screen().ScreenText();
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

// Boards on other systems write CR alone as the line end, or a UTF-8 byte order mark first; some
// leave out the node (line 11), which no door of ours reads.
TEST(Door32E2e, DropFilesAsOtherBoardsWriteThemAreRead) {
    const struct {
        const char* name;
        bbs::DropFileShape shape;
    } cases[] = {
        {"CR alone", {"\r", false, 11}},
        {"byte order mark, CR LF", {"\r\n", true, 11}},
        {"byte order mark, CR alone", {"\r", true, 11}},
        {"ten lines, LF", {"\n", false, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorProcess door;
        TelnetCaller caller(door.StartWithCaller(ISSUEVIEW_PATH, 0, kAnsi, c.shape), "");
        EXPECT_TRUE(caller.WaitForText(kTimeUp)) << caller.Screen().ScreenText();
        const bbs::ExitResult result = door.WaitExit(kWaitMs);
        EXPECT_EQ(result.code, 255) << door.ErrorOutput();
    }
}

// The refusal: one line on standard error, naming the file, exit code 2, at once.
void ExpectRefused(DoorProcess& door, const std::string& path, const std::string& says) {
    const bbs::ExitResult result = door.WaitExit(kRefusedWithinMs);
    EXPECT_TRUE(result.exited) << "still running after " << kRefusedWithinMs << " ms";
    EXPECT_EQ(result.code, 2);
    const std::string error = door.ErrorOutput();
    EXPECT_EQ(error.rfind("issueview: door file '" + path + "': ", 0), 0u) << error;
    EXPECT_NE(error.find(says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
}

TEST(Door32E2e, FaultsOfTheDropFileAreOneLineAndExitCode2) {
    enum class Made { kNothing, kText, kFifo, kDirectory };
    const struct {
        const char* name;
        Made made;
        std::string text;
        std::string says;
        std::string path = "door32.sys";
    } cases[] = {
        {"no file", Made::kNothing, "", "No such file or directory"},
        {"emulation out of range", Made::kText, DoorProcess::DropFile(2, 5, 30, 7),
         "line 10 (emulation"},
        {"handle not open", Made::kText, DoorProcess::DropFile(2, 200, 30, 1),
         "line 2 (comm or socket handle) is not open"},
        {"cut short", Made::kText, "2\r\n5\r\n", "line 9 (minutes left) is missing"},
        {"nine lines", Made::kText, "2\n5\n0\nB\n1\nA\nB\n10\n5\n", "line 10 (emulation"},
        // The rest of the file once read as line 9.
        {"line 4 of 5 KB", Made::kText,
         "2\r\n5\r\n38400\r\n" + std::string(5000, 'B') + "\r\n1\r\nA\r\nB\r\n10\r\n30\r\n1\r\n",
         "line 4 is too long"},
        // A FIFO would hold the door in its open until a writer came, with nothing said.
        {"a FIFO", Made::kFifo, "", "a FIFO, not a regular file"},
        {"a directory", Made::kDirectory, "", "a directory, not a regular file"},
        {"a device", Made::kNothing, "", "a character device, not a regular file", "/dev/null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorProcess door;
        if (c.made == Made::kText) door.WriteFile(c.path, c.text);
        if (c.made == Made::kFifo) {
            ASSERT_EQ(mkfifo(door.Path(c.path).c_str(), 0600), 0);
        }
        if (c.made == Made::kDirectory) {
            ASSERT_EQ(mkdir(door.Path(c.path).c_str(), 0700), 0);
        }
        door.Start(ISSUEVIEW_PATH, "--door32 " + c.path);
        ExpectRefused(door, c.path, c.says);
    }
}

// Descriptors of every kind but the one the comm type names, each inherited as a board would
// hand it over. Unchecked, these ended at once with 255 and no word (a listening or datagram
// socket, a file, /dev/null, a pipe's read end) or waited for keys for ever (a pipe's write end;
// a pipe or a socket as a serial line).
struct Handles {
    int pipeEnds[2] = {-1, -1};
    int pair[2] = {-1, -1};
    int listening = -1, datagram = -1, file = -1, null = -1, terminal = -1;
    Handles() {
        EXPECT_EQ(pipe(pipeEnds), 0);
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        listening = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
        EXPECT_EQ(listen(listening, 1), 0);
        datagram = socket(AF_INET, SOCK_DGRAM, 0);
        file = open("/proc/self/exe", O_RDONLY);  // a regular file that is there
        null = open("/dev/null", O_RDWR);
        terminal = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(terminal, 0);
    }
    ~Handles() {
        for (int fd : {pipeEnds[0], pipeEnds[1], pair[0], pair[1], listening, datagram, file, null,
                       terminal})
            close(fd);
    }
};

TEST(Door32E2e, HandleOfTheWrongKindIsRefusedNamingLine2) {
    Handles h;
    constexpr char kNotSocket[] =
        "line 2 (comm or socket handle) is not a connected stream socket (comm type 2)";
    constexpr char kNotTerminal[] =
        "line 2 (comm or socket handle) is not a terminal (comm type 1)";
    const struct {
        const char* name;
        int commType;
        int handle;
        const char* says;
    } cases[] = {
        {"telnet: a listening socket", 2, h.listening, kNotSocket},
        {"telnet: a datagram socket", 2, h.datagram, kNotSocket},
        {"telnet: a regular file", 2, h.file, kNotSocket},
        {"telnet: /dev/null", 2, h.null, kNotSocket},
        {"telnet: a pipe's read end", 2, h.pipeEnds[0], kNotSocket},
        {"telnet: a pipe's write end", 2, h.pipeEnds[1], kNotSocket},
        {"telnet: a terminal", 2, h.terminal, kNotSocket},
        {"serial: a pipe's read end", 1, h.pipeEnds[0], kNotTerminal},
        {"serial: a pipe's write end", 1, h.pipeEnds[1], kNotTerminal},
        {"serial: a connected socket", 1, h.pair[1], kNotTerminal},
        {"serial: a regular file", 1, h.file, kNotTerminal},
        {"serial: /dev/null", 1, h.null, kNotTerminal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DoorProcess door;
        door.StartWithHandle(ISSUEVIEW_PATH, c.commType, c.handle);
        ExpectRefused(door, "door32.sys", c.says);
    }
}

}  // namespace
