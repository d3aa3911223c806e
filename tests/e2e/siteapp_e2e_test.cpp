// The real siteapp in a pseudo-terminal, read back through libvterm: the painted form, the date,
// the echoed answers in their colours, the file, the closing lines and the exit codes, with keys
// typed, with answers piped in, and with the break key mid-form; the file's name as typed; and
// the file's faults: signals and breaks around the commit point, a file-size limit, a temporary
// left by a run killed outright, the mode of a replaced file.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437/cp437.h"
#include "content/form_picture.h"
#include "siteapp/form_fields.h"
#include "tests/e2e/process_state.h"
#include "tests/e2e/pty_screen.h"

namespace {

using console::CellIndex;
using console::kColumns;
using console::kRows;

constexpr int kTimeoutMs = 30000;  // only stops a hung test: sanitizer builds on a loaded machine
// The program's own waits on its way out past a stalled terminal add up to under a second; the
// rest is room for a loaded machine and a sanitizer's exit.
constexpr int kStalledEndMs = 5000;

// Typed as UTF-8, as a terminal sends them; "é" arrives as CP437 0x82.
const std::vector<std::string> kAnswers = {"Cinder Hollow BBS",
                                           "Ada Lane/34",
                                           "(503) 555-0142",
                                           "12 Kiln Road",
                                           "Ashford, OR/USA",
                                           "14400 v.32bis",
                                           "386DX-33/340MB",
                                           "Same day",
                                           "1989",
                                           "Member",
                                           "",
                                           "Dist. Site",
                                           "Ada Lane",
                                           "Tom Reed",
                                           "",
                                           "Slag Heap/(503) 555-0177/2/Rex",
                                           "",
                                           "",
                                           "Caf\xc3\xa9 Noir runs the news net.",
                                           "Two nodes.",
                                           "",
                                           "Up since 1989.",
                                           "Thanks!"};

// What the file holds for kAnswers: bytes as the console took them.
std::string FileAnswer(const std::string& typed) {
    std::string bytes = typed;
    const size_t accent = bytes.find("\xc3\xa9");
    if (accent != std::string::npos) bytes.replace(accent, 2, "\x82");
    return bytes;
}

struct Screen {
    std::array<uint8_t, console::kScreenBytes> cells;
    int cursorColumn, cursorRow;
};

void Put(Screen& s, int column, int row, const std::string& bytes, uint8_t attribute) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int cell = CellIndex(column, row) + static_cast<int>(i);
        s.cells[cell * 2] = static_cast<uint8_t>(bytes[i]);
        s.cells[cell * 2 + 1] = attribute;
    }
}

std::string DateStamp(const std::tm& t) {
    return std::to_string(t.tm_mon + 1) + "/" + std::to_string(t.tm_mday) + "/" +
           std::to_string(t.tm_year + 1900);
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DateStamp(local);
}

// The form as painted, the date stamped, and the first answers echoed.
Screen Form(const std::string& date, int answersShown) {
    Screen s{};
    std::memcpy(s.cells.data(), siteapp::ApplicationFormPicture.bytes, console::kScreenBytes);
    Put(s, 70, 2, date, 0x06);
    s.cursorColumn = siteapp::FormFieldTable[0].column;
    s.cursorRow = siteapp::FormFieldTable[0].row;
    for (int i = 0; i < answersShown; ++i) {
        const siteapp::FormField& field = siteapp::FormFieldTable[i];
        const std::string echo = FileAnswer(kAnswers[i]);
        Put(s, field.column, field.row, echo, siteapp::FieldColour(field));
        s.cursorColumn = field.column + static_cast<int>(echo.size());
        s.cursorRow = field.row;
    }
    return s;
}

// After the last Enter and the closing message: everything up four rows, three grey lines.
Screen Closed(const std::string& date, const std::string& prefix) {
    const Screen form = Form(date, siteapp::kAnswerCount);
    Screen s{};
    constexpr int kRowBytes = kColumns * 2;
    std::memcpy(s.cells.data(), form.cells.data() + 4 * kRowBytes, (kRows - 4) * kRowBytes);
    for (int cell = CellIndex(1, kRows - 3); cell < console::kCells; ++cell) {
        s.cells[cell * 2] = ' ';
        s.cells[cell * 2 + 1] = 0x07;
    }
    Put(s, 1, 22, "Send your application (" + prefix + "SITE.QAX) to QAX WHQ at Cinder Hollow.",
        0x07);
    Put(s, 1, 23,
        std::string(SITEAPP_HEADQUARTERS_PHONE) +
            " or to any board that you receive this application.",
        0x07);
    Put(s, 1, 24, "Include your latest creations in ZIPed form.", 0x07);
    s.cursorColumn = 1;
    s.cursorRow = 25;
    return s;
}

// The first few cells that differ, as text; empty when the terminal shows s.
std::string Differences(const e2e::PtyScreen& screen, const Screen& s) {
    std::ostringstream out;
    int shown = 0;
    for (int r = 1; r <= kRows && shown < 5; ++r) {
        for (int c = 1; c <= kColumns && shown < 5; ++c) {
            const int cell = CellIndex(c, r);
            const uint8_t attribute = s.cells[cell * 2 + 1];
            const char32_t glyph = console::Cp437ToUnicode(s.cells[cell * 2]);
            const int fg = screen.PcForegroundAt(c, r), bg = screen.PcBackgroundAt(c, r);
            const bool fgMatters = glyph != U' ';  // a space shows no foreground
            if (screen.GlyphAt(c, r) != glyph || (fgMatters && fg != (attribute & 0x0F)) ||
                bg != ((attribute >> 4) & 0x07)) {
                out << "(" << c << "," << r << "): U+" << std::hex << screen.GlyphAt(c, r)
                    << std::dec << " fg " << fg << " bg " << bg << ", want U+" << std::hex
                    << uint32_t(glyph) << std::dec << " fg " << (attribute & 0x0F) << " bg "
                    << ((attribute >> 4) & 0x07) << "\n";
                ++shown;
            }
        }
    }
    const e2e::Place cursor = screen.Cursor();
    if (cursor.column != s.cursorColumn || cursor.row != s.cursorRow) {
        out << "cursor (" << cursor.column << "," << cursor.row << "), want (" << s.cursorColumn
            << "," << s.cursorRow << ")\n";
    }
    return out.str();
}

std::vector<std::string> Entries(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class SiteappE2e : public testing::Test {
  protected:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/siteapp-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory_ = pattern;
        dateBefore_ = Today();
    }
    void TearDown() override {
        for (const std::string& name : Entries(directory_)) {
            unlink((directory_ + "/" + name).c_str());
        }
        rmdir(directory_.c_str());
        unlink(MarkPath().c_str());
    }

    void Start(e2e::StdinMode stdinMode) {
        e2e::StartOptions options;
        options.workingDirectory = directory_;
        options.stdinMode = stdinMode;
        ASSERT_TRUE(screen_.Start(SITEAPP_PATH, {}, options)) << screen_.Error();
    }

    // Outside the form's directory, so that it never shows among the entries there.
    std::string MarkPath() const { return directory_ + ".slow"; }

    // Types the answers once the form is painted (keys typed before the program set the
    // terminal up may be dropped), the last one ended with Enter too.
    void TypeAnswers(const std::vector<std::string>& answers) {
        Expect(Form, 0, "form painted");
        std::string keys;
        for (const std::string& answer : answers)
            keys += answer + "\r";
        screen_.Send(keys);
    }

    std::string Path(const std::string& name) const { return directory_ + "/" + name; }

    // Waits until the terminal shows what make gives for the day's date (the day may turn
    // while the test runs), and returns that date.
    std::string Expect(Screen (*make)(const std::string&, int), int answersShown,
                       const std::string& what) {
        std::string date = dateBefore_;
        const bool shown = screen_.WaitFor(
            [&] {
                for (const std::string& d : {dateBefore_, Today()}) {
                    if (Differences(screen_, make(d, answersShown)).empty()) {
                        date = d;
                        return true;
                    }
                }
                return false;
            },
            kTimeoutMs);
        EXPECT_TRUE(shown) << what << ":\n"
                           << Differences(screen_, make(date, answersShown))
                           << screen_.ScreenText();
        return date;
    }

    void ExpectFile(const std::string& date) {
        EXPECT_EQ(Entries(directory_), std::vector<std::string>{"Cinsite.qax"});
        std::string expected = date + "\r\n";
        for (const std::string& answer : kAnswers)
            expected += FileAnswer(answer) + "\r\n";
        EXPECT_EQ(ReadAll(directory_ + "/Cinsite.qax"), expected);
    }

    void ExpectClosed(const std::string& date) {
        const Screen closed = Closed(date, "Cin");
        EXPECT_EQ(Differences(screen_, closed), "") << screen_.ScreenText();
    }

    std::string directory_;
    std::string dateBefore_;
    e2e::PtyScreen screen_;
};

TEST_F(SiteappE2e, TypedAnswersFillTheFormAndTheFile) {
    Start(e2e::StdinMode::Pty);
    const std::string date = Expect(Form, 0, "form painted, date stamped");
    EXPECT_EQ(screen_.PcForegroundAt(70, 2), 6) << "the date is brown";
    // One answer at a time, as a person types: each Enter moves the cursor to the next field.
    for (int i = 0; i < siteapp::kAnswerCount - 1; ++i) {
        screen_.Send(kAnswers[i] + "\r");
        const siteapp::FormField& next = siteapp::FormFieldTable[i + 1];
        ASSERT_TRUE(screen_.WaitFor(
            [&] {
                const e2e::Place cursor = screen_.Cursor();
                return cursor.column == next.column && cursor.row == next.row;
            },
            kTimeoutMs))
            << "answer " << i + 1 << "\n"
            << screen_.ScreenText();
    }
    screen_.Send(kAnswers.back());
    Expect(Form, siteapp::kAnswerCount, "every answer echoed at its place in its colour");
    EXPECT_EQ(Entries(directory_), std::vector<std::string>{}) << "no file before the last Enter";

    screen_.Send("\r");
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 0);
    ExpectFile(date);
    ExpectClosed(date);
}

TEST_F(SiteappE2e, PipedAnswersOnePerLine) {
    Start(e2e::StdinMode::Pipe);
    std::string lines;
    for (const std::string& answer : kAnswers)
        lines += answer + "\n";
    screen_.SendStdin(lines);
    screen_.CloseStdin();
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 0);
    std::string date = dateBefore_;
    if (!Differences(screen_, Closed(date, "Cin")).empty()) date = Today();
    ExpectFile(date);
    ExpectClosed(date);
}

TEST_F(SiteappE2e, BreakKeyMidFormEndsWith255AndNoFile) {
    Start(e2e::StdinMode::Pty);
    Expect(Form, 0, "form painted");
    for (int i = 0; i < 3; ++i)
        screen_.Send(kAnswers[i] + "\r");
    screen_.Send("12 Ki");
    ASSERT_TRUE(screen_.WaitForText("12 Ki", kTimeoutMs)) << screen_.ScreenText();
    screen_.Send("\x1c");  // Ctrl-\, the break key
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 255);
    EXPECT_EQ(Entries(directory_), std::vector<std::string>{});
    EXPECT_TRUE(screen_.ScreenContains("12 Ki^C")) << screen_.ScreenText();
}

const std::string kEarlier = "1/1/1990\r\nan earlier application\r\n";

std::string FileFor(const std::vector<std::string>& answers, const std::string& date) {
    std::string bytes = date + "\r\n";
    for (const std::string& answer : answers)
        bytes += FileAnswer(answer) + "\r\n";
    return bytes;
}

bool ShowsClosingMessage(const e2e::PtyScreen& screen) {
    return screen.ScreenContains("Include your latest creations in ZIPed form.");
}

// A signal or a break while one of the form's host calls is slow. Before the rename (the commit
// point) it abandons the new file: a break ends with 255, another signal that ends a program ends
// it as that signal would, and either way the earlier file stays as it was and no temporary is
// left; so also when it came while signals were held, from the naming of the new file on. From
// the rename on (the rename itself slow, or the directory's flush after it) the run finishes as a
// normal one whatever arrives: the closing message and 0. A second break, which ends the program
// at once, agrees the same way, also where the disk refuses unnamed files and the new file has a
// name from the start.
struct SlowHostCase {
    const char* what;
    const char* slow;  // SITEAPP_SLOW
    int signal;        // 0: the break key typed
    int code;          // the exit code, or with killed set the signal that ended the run
    int breaks = 1;    // signals only for more than one
    bool refuseUnnamed = false;
    bool killed = false;
};

class SlowHostE2e : public SiteappE2e, public testing::WithParamInterface<SlowHostCase> {};

TEST_P(SlowHostE2e, ExitCodeAndFileAgree) {
    const SlowHostCase& c = GetParam();
    {
        std::ofstream earlier(Path("Cinsite.qax"), std::ios::binary);
        earlier << kEarlier;
    }
    e2e::StartOptions options;
    options.workingDirectory = directory_;
    options.environment = {{"SITEAPP_SLOW", c.slow}, {"SITEAPP_SLOW_MARK", MarkPath()}};
    if (c.refuseUnnamed) options.environment.emplace_back("SITEAPP_REFUSE_UNNAMED", "1");
    ASSERT_TRUE(screen_.Start(SITEAPP_SLOW_HOST_PATH, {}, options)) << screen_.Error();
    TypeAnswers(kAnswers);
    ASSERT_TRUE(screen_.WaitFor([&] { return access(MarkPath().c_str(), F_OK) == 0; }, kTimeoutMs))
        << "the slow call never began\n"
        << screen_.ScreenText();
    for (int i = 0; i < c.breaks; ++i) {
        // Two of one signal sent at once would arrive as one.
        if (i > 0) {
            ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::SignalTaken(screen_.Pid(), c.signal); },
                                       kTimeoutMs));
        }
        if (c.signal == 0) {
            screen_.Send("\x1c");
        } else {
            screen_.Signal(c.signal);
        }
    }
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    if (c.killed) {
        ASSERT_TRUE(status.signalled) << status.code << "\n" << screen_.ScreenText();
        EXPECT_EQ(status.signal, c.code);
    } else {
        ASSERT_TRUE(status.exited) << "signal " << status.signal << "\n" << screen_.ScreenText();
        EXPECT_EQ(status.code, c.code) << screen_.ScreenText();
    }
    EXPECT_EQ(Entries(directory_), std::vector<std::string>{"Cinsite.qax"}) << "no temporary";
    if (c.killed || c.code == 255) {
        EXPECT_EQ(ReadAll(Path("Cinsite.qax")), kEarlier);
        EXPECT_FALSE(ShowsClosingMessage(screen_)) << screen_.ScreenText();
    } else {
        const std::string file = ReadAll(Path("Cinsite.qax"));
        EXPECT_TRUE(file == FileFor(kAnswers, dateBefore_) || file == FileFor(kAnswers, Today()));
        // A second break ends the run before the closing message is drawn.
        if (c.breaks == 1) {
            EXPECT_TRUE(ShowsClosingMessage(screen_)) << screen_.ScreenText();
        }
    }
    EXPECT_TRUE(e2e::SameSettings(screen_.TerminalSettings(), screen_.SettingsBeforeStart()));
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, SlowHostE2e,
    testing::Values(
        SlowHostCase{"CtrlBackslashDuringTheFlush", "file", 0, 255},
        SlowHostCase{"SigintDuringTheFlush", "file", SIGINT, 255},
        SlowHostCase{"SigtermDuringTheFlush", "file", SIGTERM, 255},
        SlowHostCase{"SighupDuringTheFlush", "file", SIGHUP, 255},
        SlowHostCase{"Sigusr1DuringTheFlush", "file", SIGUSR1, SIGUSR1, 1, false, true},
        SlowHostCase{"CtrlBackslashWhileHeld", "naming", 0, 255},
        SlowHostCase{"SigtermWhileHeld", "naming", SIGTERM, 255},
        SlowHostCase{"SighupWhileHeld", "naming", SIGHUP, 255},
        SlowHostCase{"Sigusr1WhileHeld", "naming", SIGUSR1, SIGUSR1, 1, false, true},
        SlowHostCase{"SigalrmWhileHeld", "naming", SIGALRM, SIGALRM, 1, false, true},
        SlowHostCase{"SigtermDuringTheRename", "rename", SIGTERM, 0},
        SlowHostCase{"CtrlBackslashDuringTheRename", "rename", 0, 0},
        SlowHostCase{"Sigusr1DuringTheRename", "rename", SIGUSR1, 0},
        SlowHostCase{"SigprofDuringTheRename", "rename", SIGPROF, 0},
        SlowHostCase{"SigrtminDuringTheRename", "rename", SIGRTMIN, 0},
        SlowHostCase{"CtrlBackslashAfterTheRename", "directory", 0, 0},
        SlowHostCase{"SigintAfterTheRename", "directory", SIGINT, 0},
        SlowHostCase{"SigtermAfterTheRename", "directory", SIGTERM, 0},
        SlowHostCase{"SighupAfterTheRename", "directory", SIGHUP, 0},
        SlowHostCase{"Sigusr1AfterTheRename", "directory", SIGUSR1, 0},
        SlowHostCase{"SigalrmAfterTheRename", "directory", SIGALRM, 0},
        SlowHostCase{"SigtermTwiceDuringTheFlush", "file", SIGTERM, 255, 2},
        SlowHostCase{"SigtermTwiceWhileHeld", "naming", SIGTERM, 255, 2},
        SlowHostCase{"SigtermTwiceAfterTheRename", "directory", SIGTERM, 0, 2},
        SlowHostCase{"Sigusr1TwiceAfterTheRename", "directory", SIGUSR1, 0, 2},
        SlowHostCase{"SigtermDuringTheFlushOfATemporary", "file", SIGTERM, 255, 1, true},
        SlowHostCase{"Sigusr1DuringTheFlushOfATemporary", "file", SIGUSR1, SIGUSR1, 1, true, true},
        SlowHostCase{"SigintTwiceDuringTheFlushOfATemporary", "file", SIGINT, 255, 2, true},
        SlowHostCase{"SigtermAfterTheRenameOfATemporary", "directory", SIGTERM, 0, 1, true}),
    [](const testing::TestParamInfo<SlowHostCase>& info) { return std::string(info.param.what); });

// Once the file is renamed into place the run is a normal one. A terminal that stopped reading
// just then (its output queue full before the closing message) still lets a break, or any other
// signal that would end a program, end it within a second: 0, the new file whole, the terminal's
// settings back.
struct StalledCase {
    const char* what;
    int signal;
    int times;
};

class StalledTerminalE2e : public SiteappE2e, public testing::WithParamInterface<StalledCase> {};

TEST_P(StalledTerminalE2e, BreakAfterTheFileIsWrittenEndsWithZero) {
    const StalledCase& c = GetParam();
    Start(e2e::StdinMode::Pty);
    Expect(Form, 0, "form painted");
    std::string keys;
    for (const std::string& answer : kAnswers)
        keys += answer + "\r";
    keys.pop_back();
    screen_.Send(keys);
    const std::string date = Expect(Form, siteapp::kAnswerCount, "every answer echoed");
    ASSERT_GT(screen_.FillOutputQueue(), 0);
    screen_.Send("\r");
    // Watched without reading the terminal, which would make room in it. The temporary shows
    // first, so the wait is for the renamed file alone.
    const std::vector<std::string> renamed{"Cinsite.qax"};
    e2e::WaitUntil([&] { return Entries(directory_) == renamed; }, kTimeoutMs);
    ASSERT_EQ(Entries(directory_), renamed);
    // The closing message waits for room: the program asleep in its wait for the terminal.
    e2e::WaitUntil([&] { return !screen_.Running() || e2e::WaitsInPollForever(screen_.Pid(), 3); },
                   kTimeoutMs);
    ASSERT_TRUE(screen_.Running()) << "the full terminal never held the program up";
    for (int i = 0; i < c.times; ++i) {
        // Two of one signal sent at once would arrive as one.
        if (i > 0) {
            ASSERT_TRUE(e2e::WaitUntil([&] { return e2e::SignalTaken(screen_.Pid(), c.signal); },
                                       kTimeoutMs));
        }
        screen_.Signal(c.signal);
    }
    const e2e::ExitStatus status = screen_.WaitExitWithoutReading(kStalledEndMs);
    ASSERT_FALSE(status.timedOut) << "still running " << kStalledEndMs << " ms after the signal";
    EXPECT_TRUE(status.exited && status.code == 0) << status.code << " " << status.signal;
    EXPECT_EQ(ReadAll(Path("Cinsite.qax")), FileFor(kAnswers, date));
    EXPECT_TRUE(e2e::SameSettings(screen_.TerminalSettings(), screen_.SettingsBeforeStart()));
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, StalledTerminalE2e,
    testing::Values(StalledCase{"Sigterm", SIGTERM, 1}, StalledCase{"Sighup", SIGHUP, 1},
                    StalledCase{"Sigusr1", SIGUSR1, 1}, StalledCase{"Sigalrm", SIGALRM, 1},
                    StalledCase{"SigintTwice", SIGINT, 2}),
    [](const testing::TestParamInfo<StalledCase>& info) { return std::string(info.param.what); });

// `ulimit -f 1` as a login shell has it, SIGXFSZ at its default: the write fails with EFBIG, which
// is a disk write error, reported where the cursor stands; the earlier file stays, no temporary
// is left and the terminal is put back.
TEST_F(SiteappE2e, FileSizeLimitIsADiskWriteError) {
    {
        std::ofstream earlier(Path("Cinsite.qax"), std::ios::binary);
        earlier << kEarlier;
    }
    e2e::StartOptions options;
    options.workingDirectory = directory_;
    options.fileSizeLimit = 1024;
    ASSERT_TRUE(screen_.Start(SITEAPP_PATH, {}, options)) << screen_.Error();
    std::vector<std::string> answers = kAnswers;
    for (std::string& answer : answers)
        answer += std::string(60 - answer.size() % 60, '.');  // about 1.5 KB in all
    TypeAnswers(answers);
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << "signal " << status.signal << "\n" << screen_.ScreenText();
    EXPECT_EQ(status.code, 101);
    const std::string report = "Runtime error 101 at 0008:0003.";
    EXPECT_EQ(screen_.RowText(24).substr(0, report.size() + 3), report + "\u2500")
        << screen_.ScreenText();
    EXPECT_EQ(screen_.Cursor().row, 25);
    EXPECT_EQ(screen_.Cursor().column, 1);
    EXPECT_EQ(ReadAll(Path("Cinsite.qax")), kEarlier);
    EXPECT_EQ(Entries(directory_), std::vector<std::string>{"Cinsite.qax"});
    EXPECT_TRUE(e2e::SameSettings(screen_.TerminalSettings(), screen_.SettingsBeforeStart()));
}

// The form ignores SIGXFSZ from its start, so that a file-size limit is the write error above:
// the signal sent from outside ends nothing either, and the form goes on to its file.
TEST_F(SiteappE2e, FileSizeSignalEndsNothing) {
    Start(e2e::StdinMode::Pty);
    Expect(Form, 0, "form painted");
    screen_.Signal(SIGXFSZ);
    TypeAnswers(kAnswers);
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << "signal " << status.signal;
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(Entries(directory_), std::vector<std::string>{"Cinsite.qax"});
}

// A run killed outright (SIGKILL, a power cut) while writing its temporary left it behind, and
// nobody holds its writer's lock: the next run removes it, whatever process has that id now.
// One whose writer holds the lock stays.
TEST_F(SiteappE2e, TemporaryNobodyHoldsIsRemovedByTheNextRun) {
    const std::string abandoned = ".siteapp-" + std::to_string(getpid()) + "-0.tmp";
    const std::string held = ".siteapp-" + std::to_string(getpid()) + "-1.tmp";
    for (const std::string& name : {abandoned, held}) {
        std::ofstream half(Path(name), std::ios::binary);
        half << std::string(1024, 'x');
    }
    const int writer = open(Path(held).c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(flock(writer, LOCK_EX | LOCK_NB), 0);
    Start(e2e::StdinMode::Pty);
    TypeAnswers(kAnswers);
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    close(writer);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 0);
    std::vector<std::string> entries = Entries(directory_);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{held, "Cinsite.qax"}));
}

// A run in another PID namespace (a container sharing the folder) writes its temporary under an
// id that names no process here. Another run meanwhile leaves it alone, and both finish.
TEST_F(SiteappE2e, LiveTemporaryInAnotherPidNamespaceIsKept) {
    if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "no unshare";
    // An id just freed here: the other namespace's run is given it.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::vector<std::string> unshare = {
        "/usr/bin/unshare",
        "--user",
        "--map-root-user",
        "--pid",
        "--fork",
        "--mount-proc",
        "/bin/sh",
        "-c",
        "echo $1 >/proc/sys/kernel/ns_last_pid && \"$0\"; exit $?",
        SITEAPP_SLOW_HOST_PATH,
        std::to_string(child - 1)};
    e2e::StartOptions inner;
    inner.workingDirectory = directory_;
    inner.environment = {{"SITEAPP_SLOW", "file"},
                         {"SITEAPP_SLOW_MARK", MarkPath()},
                         {"SITEAPP_SLOW_MS", "5000"},
                         {"SITEAPP_REFUSE_UNNAMED", "1"}};
    ASSERT_TRUE(screen_.Start(unshare[0], unshare, inner)) << screen_.Error();
    const auto painted = [&] { return screen_.ScreenContains("Board's Name"); };
    screen_.WaitFor([&] { return painted() || !screen_.Running(); }, kTimeoutMs);
    if (!painted()) GTEST_SKIP() << "no PID namespace here:\n" << screen_.ScreenText();
    TypeAnswers(kAnswers);
    ASSERT_TRUE(screen_.WaitFor([&] { return access(MarkPath().c_str(), F_OK) == 0; }, kTimeoutMs))
        << screen_.ScreenText();
    const std::string temporary = ".siteapp-" + std::to_string(child) + "-0.tmp";
    ASSERT_EQ(Entries(directory_), std::vector<std::string>{temporary});

    e2e::PtyScreen other;
    e2e::StartOptions outer;
    outer.workingDirectory = directory_;
    ASSERT_TRUE(other.Start(SITEAPP_PATH, {}, outer)) << other.Error();
    ASSERT_TRUE(other.WaitForText("Board's Name", kTimeoutMs));
    std::string keys = "Other Board\r";
    for (int i = 1; i < siteapp::kAnswerCount; ++i)
        keys += "\r";
    other.Send(keys);
    const e2e::ExitStatus otherStatus = other.WaitExit(kTimeoutMs);
    ASSERT_TRUE(otherStatus.exited) << other.ScreenText();
    EXPECT_EQ(otherStatus.code, 0) << other.ScreenText();
    std::vector<std::string> entries = Entries(directory_);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{temporary, "Othsite.qax"}));

    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 0) << screen_.ScreenText();
    entries = Entries(directory_);
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"Cinsite.qax", "Othsite.qax"}));
    const std::string file = ReadAll(Path("Cinsite.qax"));
    EXPECT_TRUE(file == FileFor(kAnswers, dateBefore_) || file == FileFor(kAnswers, Today()));
}

// The file holds a sysop's real name, age and telephone number: a replaced file keeps its mode.
TEST_F(SiteappE2e, ReplacedFileKeepsItsMode) {
    {
        std::ofstream earlier(Path("Cinsite.qax"), std::ios::binary);
        earlier << kEarlier;
    }
    ASSERT_EQ(chmod(Path("Cinsite.qax").c_str(), 0600), 0);
    Start(e2e::StdinMode::Pty);
    TypeAnswers(kAnswers);
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 0);
    struct stat info {};
    ASSERT_EQ(stat(Path("Cinsite.qax").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_NE(ReadAll(Path("Cinsite.qax")), kEarlier);
}

// The name as typed: the first three characters, a leading '.' kept, a character beyond ASCII
// written in UTF-8 in the name (the file's contents keep code page 437), '/' replaced.
struct NameCase {
    const char* what;
    const char* typed;     // UTF-8, as the terminal sends it
    const char* fileName;  // UTF-8
    const char* shown;     // the prefix the closing message shows
};

class FileNameE2e : public SiteappE2e, public testing::WithParamInterface<NameCase> {};

TEST_P(FileNameE2e, NamesTheFileAsTypedAndTheClosingLineToo) {
    const NameCase& c = GetParam();
    Start(e2e::StdinMode::Pty);
    std::vector<std::string> answers(siteapp::kAnswerCount);
    answers[0] = c.typed;
    TypeAnswers(answers);
    const e2e::ExitStatus status = screen_.WaitExit(kTimeoutMs);
    ASSERT_TRUE(status.exited) << screen_.ScreenText();
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(Entries(directory_), std::vector<std::string>{c.fileName});
    std::string typedBytes;  // the typed name in code page 437, as the file holds it
    for (size_t i = 0; c.typed[i] != '\0';) {
        char32_t code = static_cast<uint8_t>(c.typed[i]);
        int length = code < 0x80 ? 1 : code < 0xE0 ? 2 : 3;
        if (length > 1) code &= length == 2 ? 0x1F : 0x0F;
        for (int k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<uint8_t>(c.typed[i + k]) & 0x3F);
        typedBytes += static_cast<char>(console::UnicodeToCp437(code));
        i += length;
    }
    const std::string file = ReadAll(Path(c.fileName));
    EXPECT_EQ(file.substr(file.find("\r\n") + 2, typedBytes.size() + 2), typedBytes + "\r\n");
    EXPECT_EQ(screen_.RowText(22), std::string("Send your application (") + c.shown +
                                       "SITE.QAX) to QAX WHQ at Cinder Hollow.");
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameE2e,
    testing::Values(NameCase{"Plain", "Cinder Hollow", "Cinsite.qax", "Cin"},
                    NameCase{"Empty", "", "site.qax", ""},
                    NameCase{"Short", "Qx", "Qxsite.qax", "Qx"},
                    NameCase{"SmallLettersAndASpace", "a b c", "a bsite.qax", "a b"},
                    NameCase{"LeadingDot", ".Net Hub", ".Nesite.qax", ".Ne"},
                    NameCase{"DotsOnly", "..", "..site.qax", ".."},
                    NameCase{"Separator", "A/B Board", "A_Bsite.qax", "A_B"},
                    NameCase{"UpAndOut", "../etc", ".._site.qax", ".._"},
                    NameCase{"Umlaut", "\u00c4bc Board", "\u00c4bcsite.qax", "\u00c4bc"},
                    // Shown as a space, named as the no-break space typed.
                    NameCase{"NoBreakSpace", "\u00a0ab", "\u00a0absite.qax", " ab"},
                    NameCase{"GlyphsBeyondLetters", "\u00df\u2591\u25a0!",
                             "\u00df\u2591\u25a0site.qax", "\u00df\u2591\u25a0"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

}  // namespace
