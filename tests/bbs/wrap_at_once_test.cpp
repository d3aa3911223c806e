// The 2000th cell on terminals that wrap at once, as ANSI.SYS and SyncTERM's CTerm do: writing
// column 80 moves the cursor to the next line at once, and on row 25 scrolls the screen, unless
// the terminal's own line wrap switch is off. A model of such a terminal (libvterm told never to
// wrap, and the wrap done by the model itself) reads the real form's stream over telnet; the
// screen must be the one a terminal that never scrolls on its own (libvterm) shows.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/bbs/byte_screen.h"
#include "tests/bbs/telnet_caller.h"

namespace {

using bbs::TelnetCaller;

// A terminal that wraps at once, with wrapOff as its switch (CSI wrapOff l / h; "" for one that
// has none, as DOSBox's console). Glyph bytes go to libvterm, whose own autowrap stays off; after
// a glyph in column 80, with wrap on, the model moves to column 1 of the next line, scrolling on
// the last.
class WrapAtOnceScreen {
  public:
    explicit WrapAtOnceScreen(std::string_view wrapSwitch)
        : switch_(wrapSwitch), screen_(80, 25, true) {
        screen_.Feed("\x1b[?7l");
    }
    void Feed(std::string_view bytes) {
        for (char c : bytes)
            Take(c);
    }
    const bbs::ByteScreen& Screen() const { return screen_; }
    int Scrolls() const { return scrolls_; }
    // The glyphs written in cell (80,25), in order.
    const std::string& LastCellGlyphs() const { return lastCellGlyphs_; }

  private:
    void Take(char c) {
        if (!sequence_.empty() || c == '\x1b') {
            sequence_ += c;
            const bool ended = sequence_.size() > 2 && c >= 0x40 && c <= 0x7E;
            if (sequence_.size() == 2 && c != '[') {
                Forward(sequence_);
                sequence_.clear();
            } else if (ended) {
                OnSequence();
                sequence_.clear();
            }
            return;
        }
        const unsigned char byte = static_cast<unsigned char>(c);
        const bool glyph = byte >= 0x20 && byte != 0x7F;
        const bool lastColumn = glyph && screen_.CursorColumn() == 80;
        const bool lastRow = screen_.CursorRow() == 25;
        if (lastColumn && lastRow) lastCellGlyphs_ += c;
        Forward(std::string_view(&c, 1));
        if (lastColumn && wrapOn_) {
            if (lastRow) ++scrolls_;
            Forward("\r\n");
        }
    }
    void OnSequence() {
        const std::string_view parameters(sequence_.data() + 2, sequence_.size() - 3);
        const char final = sequence_.back();
        const bool wrapSwitch = parameters == "=7" || parameters == "?7";
        if (wrapSwitch && (final == 'h' || final == 'l')) {
            if (parameters == switch_) wrapOn_ = final == 'h';
            return;  // libvterm's own wrap stays off
        }
        Forward(sequence_);
    }
    void Forward(std::string_view bytes) { screen_.Feed(bytes); }

    std::string_view switch_;
    bbs::ByteScreen screen_;
    std::string sequence_;
    bool wrapOn_ = true;
    int scrolls_ = 0;
    std::string lastCellGlyphs_;
};

// program --telnet over a socket pair, run in its own folder; the caller's end, its pid.
int StartProgram(const char* path, const char* folder, pid_t& pid) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return -1;
    pid = fork();
    if (pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        dup2(pair[1], STDOUT_FILENO);
        if (chdir(folder) != 0) _exit(126);
        execl(path, path, "--telnet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    return pair[0];
}

// The form's first screen over telnet as the caller of that terminal type sees it; its frame
// has cell (80,25), the corner of the box, to draw.
std::string FirstScreenStream(const char* terminalType, std::string& shown) {
    char folder[] = "/tmp/qax-wrap-XXXXXX";
    if (mkdtemp(folder) == nullptr) return "";
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pair[1], STDIN_FILENO);
        dup2(pair[1], STDOUT_FILENO);
        if (chdir(folder) != 0) _exit(126);
        execl(SITEAPP_PATH, SITEAPP_PATH, "--telnet", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pair[1]);
    TelnetCaller caller(pair[0], terminalType, 80, 25, true);
    caller.WaitForText("Board's Name:");
    caller.ReadQuiet(100);
    shown = caller.Screen().ScreenText();
    const std::string data = caller.Data();
    caller.HangUp();
    waitpid(pid, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return data;
}

TEST(WrapAtOnce, TheLastCellScrollsNoScreen) {
    const struct {
        const char* terminalType;
        std::string_view wrapSwitch;  // the terminal the stream reaches
        bool scrolls;
    } cases[] = {
        {"ansi-bbs", "=7", false},  // ANSI.SYS: its CSI = 7 l
        {"syncterm", "?7", false},  // CTerm: its CSI ? 7 l
        // The fault this guards against: ANSI.SYS's switch alone, which CTerm drops unheard.
        {"ansi-bbs", "?7", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.terminalType) + " stream on a terminal switched by CSI " +
                     std::string(c.wrapSwitch));
        std::string shown;
        const std::string stream = FirstScreenStream(c.terminalType, shown);
        ASSERT_NE(shown.find("Board's Name:"), std::string::npos) << shown;
        WrapAtOnceScreen model(c.wrapSwitch);
        model.Feed(stream);
        EXPECT_EQ(model.Scrolls() > 0, c.scrolls);
        if (c.scrolls) continue;
        EXPECT_EQ(model.Screen().ScreenText(), shown);
        EXPECT_EQ(model.Screen().RowText(25).substr(model.Screen().RowText(25).size() - 3),
                  "\xe2\x94\x98");  // the corner, ┘, in cell (80,25)
    }
}

}  // namespace

namespace {

constexpr std::string_view kDown = "\x1b[B", kUp = "\x1b[A", kEnter = "\r", kEsc = "\x1b",
                           kPgDn = "\x1b[U", kEnd = "\x1b[K", kHome = "\x1b[H";
// The caller's window made too small and then 80x25 again: the program repaints the screen
// from a clear, in the colours of the picture then shown.
constexpr std::string_view kResize = "resize";

// Every screen of the issue: each review and news item opened, scrolled and paged, the pages,
// with a repaint over the title and over a review; Esc at last ends the program.
std::vector<std::string_view> IssueWalk() {
    std::vector<std::string_view> walk = {kResize, kDown, kEnter};
    for (int review = 0; review < 9; ++review) {
        for (std::string_view k : {kEnter, kDown, kPgDn, kEnd, kUp, kHome, kEsc, kDown})
            walk.push_back(k);
        if (review == 2) walk.insert(walk.end() - 7, kResize);
    }
    for (std::string_view k : {kEsc, kDown, kEnter})
        walk.push_back(k);
    for (int item = 0; item < 4; ++item) {
        for (std::string_view k : {kEnter, kDown, kEnd, kEsc, kDown})
            walk.push_back(k);
    }
    for (std::string_view k : {kEsc, kDown, kEnter, kEsc, kDown, kEnter, kEsc, kEsc})
        walk.push_back(k);
    return walk;
}

// The form to its end: two answers, then the rest empty.
std::vector<std::string_view> FormWalk() {
    std::vector<std::string_view> walk = {"Cinder Hollow BBS", kEnter, kResize, "Sysop", kEnter};
    for (int i = 2; i < 23; ++i)
        walk.push_back(kEnter);
    return walk;
}

// No frame of any screen writes a glyph in the screen's last cell: on a terminal that wraps at
// once and ignores ANSI.SYS's switch (DOSBox's console; CTerm as a door's caller, which gets
// the ANSI-BBS stream) nothing scrolls, and after every key the screen is the one a terminal
// that never wraps shows; the CTerm stream on CTerm likewise. The form's one exception is its
// picture's corner glyph there, which only the terminal's wrap switch keeps from scrolling.
TEST(WrapAtOnce, NoFrameWritesTheLastCell) {
    const struct {
        const char* path;
        const char* firstText;
        std::vector<std::string_view> walk;
        std::string_view lastCellGlyphs;
        bool erasesLastCell;  // a repaint's clear leaves it in another colour: EL blanks it
        std::string_view ansiBbsWrapSwitch;  // the one the ANSI-BBS stream's terminal heeds
    } programs[] = {
        // a review's repaint clears in its text's blue
        {ISSUEVIEW_PATH, "Introduction", IssueWalk(), "", true, ""},
        // the form's corner, in its first frame and its repaint, on ANSI.SYS
        {SITEAPP_PATH, "Board's Name:", FormWalk(), "\xd9\xd9", false, "=7"},
    };
    for (const auto& p : programs) {
        const struct {
            const char* terminalType;
            std::string_view wrapSwitch;
        } callers[] = {{"ansi-bbs", p.ansiBbsWrapSwitch}, {"syncterm", "?7"}};
        for (const auto& [terminalType, wrapSwitch] : callers) {
            SCOPED_TRACE(std::string(p.path) + " as " + terminalType);
            char folder[] = "/tmp/qax-last-cell-XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            pid_t pid = -1;
            TelnetCaller caller(StartProgram(p.path, folder, pid), terminalType, 80, 25, true);
            ASSERT_TRUE(caller.WaitForText(p.firstText));
            caller.ReadQuiet(100);
            WrapAtOnceScreen model(wrapSwitch);
            size_t fed = 0;
            for (size_t step = 0; step < p.walk.size(); ++step) {
                SCOPED_TRACE("key " + std::to_string(step));
                if (p.walk[step] == kResize) {
                    caller.Resize(80, 24);
                    caller.ReadQuiet(100);
                    caller.Resize(80, 25);
                    caller.ReadQuiet(100);
                } else {
                    caller.Type(p.walk[step]);  // some keys bring no frame: no wait for one
                    caller.ReadQuiet(40);
                }
                model.Feed(std::string_view(caller.Data()).substr(fed));
                fed = caller.Data().size();
                ASSERT_TRUE(model.Screen().CellsText() == caller.Screen().CellsText())
                    << model.Screen().ScreenText() << "\nagainst\n"
                    << caller.Screen().ScreenText();
            }
            caller.WaitClosed();
            model.Feed(std::string_view(caller.Data()).substr(fed));
            EXPECT_EQ(model.LastCellGlyphs(), p.lastCellGlyphs);
            EXPECT_EQ(model.Scrolls(), 0);
            if (p.erasesLastCell) {
                EXPECT_NE(caller.Data().find("\x1b[K"), std::string::npos);
            }
            caller.HangUp();
            waitpid(pid, nullptr, 0);
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    }
}

}  // namespace
