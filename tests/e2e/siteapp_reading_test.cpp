// Reading the kept applications through the real binary: siteapp --show FILE and --list [DIR],
// over files the form itself wrote and fixtures of the bytes a caller can type.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out, err;
};

std::string ReadAll(int fd) {
    std::string text;
    char block[4096];
    for (ssize_t n; (n = read(fd, block, sizeof block)) > 0;)
        text.append(block, static_cast<size_t>(n));
    return text;
}

// siteapp with arguments in folder, standard input from input, its outputs kept in files.
Outcome Siteapp(const std::string& folder, const std::vector<std::string>& arguments,
                const std::string& input = "") {
    // Its input and outputs in a folder of their own: the run's folder may be one the test's
    // user cannot write ("/", as any user but root).
    char io[] = "/tmp/siteapp-io-XXXXXX";
    if (mkdtemp(io) == nullptr) return {};
    const std::string in = std::string(io) + "/in", out = std::string(io) + "/out",
                      err = std::string(io) + "/err";
    std::ofstream(in, std::ios::binary) << input;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        dup2(open(in.c_str(), O_RDONLY), STDIN_FILENO);
        dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
        dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
        std::vector<char*> argv = {const_cast<char*>(SITEAPP_PATH)};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(SITEAPP_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Outcome run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const int o = open(out.c_str(), O_RDONLY), e = open(err.c_str(), O_RDONLY);
    run.out = ReadAll(o);
    run.err = ReadAll(e);
    close(o);
    close(e);
    for (const std::string& name : {in, out, err})
        unlink(name.c_str());
    rmdir(io);
    return run;
}

class SiteappReading : public testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qax-reading-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories(
            std::filesystem::path(folder_ + "/" + name).parent_path());
        std::ofstream(folder_ + "/" + name, std::ios::binary) << text;
    }
    std::string folder_;
};

// The form's file: the date, then the answers (the rest "-"), each line ended by CR LF.
std::string Application(const std::string& board, const std::string& sysop,
                        const std::string& name = "Real Name") {
    std::string text = "12/31/2026\r\n" + board + "\r\n" + name + "\r\n";
    for (int answer = 3; answer <= 23; ++answer)
        text += (answer == 13 ? sysop : "-") + "\r\n";
    return text;
}

TEST_F(SiteappReading, ShowGivesEachAnswerUnderItsQuestionInUtf8) {
    // Code page 437 as typed: Ä (8Eh), a smiley (01h), an Esc byte (1Bh) and the block DBh.
    Write("Äbcsite.qax", Application("\x8e"
                                     "bc Board",
                                     "Sam \x01", "Esc \x1b[2J \xdb"));
    const Outcome run = Siteapp(folder_, {"--show", "Äbcsite.qax"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> all;
    while (std::getline(lines, line))
        all.push_back(line);
    ASSERT_EQ(all.size(), 1u + 2u * 23u) << run.out;
    EXPECT_EQ(all[0], "Dated 12/31/2026");
    EXPECT_EQ(all[1], "Board's Name:");
    EXPECT_EQ(all[2], "    Äbc Board");
    EXPECT_EQ(all[3], "Real Name/Age:");
    // The Esc byte is the PC's arrow glyph: nothing of an answer acts on the reader's terminal.
    EXPECT_EQ(all[4], "    Esc ←[2J █");
    EXPECT_EQ(all[25], "SysOp(s)/Co-SysOp(s): 1.");
    EXPECT_EQ(all[26], "    Sam ☺");
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

TEST_F(SiteappReading, ShowRefusesWithOneLineAndExitCode2) {
    Write("cut.qax", Application("A", "B").substr(0, 40));
    Write("long.qax", Application("A", "B") + "more\r\n");
    std::filesystem::create_directory(folder_ + "/folder");
    mkfifo((folder_ + "/fifo").c_str(), 0600);
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"none.qax", "siteapp: 'none.qax': No such file or directory\n"},
        {"cut.qax", "siteapp: 'cut.qax': not an application file (line 8)\n"},
        {"long.qax", "siteapp: 'long.qax': not an application file (line 25)\n"},
        {"folder", "siteapp: 'folder': not a regular file\n"},
        {"fifo", "siteapp: 'fifo': not a regular file\n"},
        {"bad\x1bname", "siteapp: 'bad\\x1bname': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Siteapp(folder_, {"--show", c.file});
        EXPECT_EQ(run.exitCode, 2) << c.file;
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(run.out, "") << c.file;
    }
    const Outcome bare = Siteapp(folder_, {"--show"});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err, "siteapp: unknown argument '--show' (see siteapp --help)\n");
}

TEST_F(SiteappReading, ListIsNewestFirstWithBoardSysOpAndPath) {
    Write("261231-142252/Samsite.qax", Application("Sam Board", "Sam Spade"));
    Write("261231-142252a/Samsite.qax", Application("Sam Board", "Sam Other"));
    Write("270101-000001/Äbcsite.qax", Application("\x8e"
                                                   "bc Board",
                                                   "Al"));
    Write("250101-000000/Notsite.qax", "no application\r\n");
    // Not the form's: a file of another name, a folder of another name, an empty call folder.
    Write("261231-142252/notes.txt", "x");
    Write("backup/Oldsite.qax", Application("Old", "Old"));
    std::filesystem::create_directory(folder_ + "/261230-000000");
    // A local run's own file, timed by its last change.
    Write("Cinsite.qax", Application("Cinder Hollow", "Grey Falcon"));
    struct timespec times[2] = {{1798761600, 0}, {1798761600, 0}};  // 270101-000000 UTC
    utimensat(AT_FDCWD, (folder_ + "/Cinsite.qax").c_str(), times, 0);
    const Outcome run = Siteapp(folder_, {"--list"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto row = [](const char* time, const char* board, const char* sysop, const char* path) {
        std::string line = std::string(time) + "  " + board;
        line.resize(line.size() + 26 - std::string_view(board).size() +
                        (std::string_view(board).find("Ä") != std::string_view::npos ? 1 : 0),
                    ' ');
        line += std::string("  ") + sysop;
        line.resize(line.size() + 33 - std::string_view(sysop).size(), ' ');
        return line + "  " + path + "\n";
    };
    const std::string expected =
        row("2027-01-01 00:00:01", "Äbc Board", "Al", "270101-000001/Äbcsite.qax") +
        row("2027-01-01 00:00:00", "Cinder Hollow", "Grey Falcon", "Cinsite.qax") +
        row("2026-12-31 14:22:52", "Sam Board", "Sam Other", "261231-142252a/Samsite.qax") +
        row("2026-12-31 14:22:52", "Sam Board", "Sam Spade", "261231-142252/Samsite.qax") +
        "2025-01-01 00:00:00  (not an application)" + std::string(26 + 2 + 33 - 20, ' ') +
        "  250101-000000/Notsite.qax\n";
    EXPECT_EQ(run.out, expected);
    // The same from elsewhere, the folder named.
    const Outcome named = Siteapp("/", {"--list", folder_});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.out, expected);
}

TEST_F(SiteappReading, ListOfAFolderThatIsNone) {
    const Outcome run = Siteapp(folder_, {"--list", "missing"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "siteapp: 'missing': No such file or directory\n");
    const Outcome empty = Siteapp(folder_, {"--list"});
    EXPECT_EQ(empty.exitCode, 0);
    EXPECT_EQ(empty.out, "");
    const Outcome two = Siteapp(folder_, {"--list", ".", "."});
    EXPECT_EQ(two.exitCode, 2);
}

// What the form writes is what --show reads back: the form run with piped answers, as a local
// run, then read through both options.
TEST_F(SiteappReading, TheFormsOwnFileReadBack) {
    std::string answers = "Cinder Hollow\n";
    for (int answer = 2; answer <= 23; ++answer)
        answers += "answer " + std::to_string(answer) + "\n";
    const Outcome form = Siteapp(folder_, {}, answers);
    ASSERT_EQ(form.exitCode, 0) << form.err;
    const Outcome show = Siteapp(folder_, {"--show", "Cinsite.qax"});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    EXPECT_NE(show.out.find("Board's Name:\n    Cinder Hollow\nReal Name/Age:\n    answer 2\n"),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find("Notes to Grey Falcon, line 5\n    answer 23\n"), std::string::npos);
    const Outcome list = Siteapp(folder_, {"--list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_NE(list.out.find("  Cinder Hollow  "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("answer 13"), std::string::npos) << list.out;
    EXPECT_TRUE(list.out.ends_with("  Cinsite.qax\n")) << list.out;
}

}  // namespace
