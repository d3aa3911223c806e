// The real siteapp in a pseudo-terminal, read back through libvterm: the painted form, the date,
// the echoed answers in their colours, the file, the closing lines and the exit codes, with keys
// typed, with answers piped in, and with the break key mid-form.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437/cp437.h"
#include "siteapp/form_fields.h"
#include "siteapp/form_picture.h"
#include "tests/e2e/pty_screen.h"

namespace {

using console::CellIndex;
using console::kColumns;
using console::kRows;

constexpr int kTimeoutMs = 15000;  // generous: sanitizer builds start slowly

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
    }

    void Start(e2e::StdinMode stdinMode) {
        e2e::StartOptions options;
        options.workingDirectory = directory_;
        options.stdinMode = stdinMode;
        ASSERT_TRUE(screen_.Start(SITEAPP_PATH, {}, options)) << screen_.Error();
    }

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

}  // namespace
