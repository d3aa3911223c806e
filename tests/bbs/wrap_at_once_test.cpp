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

#include "tests/bbs/byte_screen.h"
#include "tests/bbs/telnet_caller.h"

namespace {

using bbs::TelnetCaller;

// A terminal that wraps at once, with wrapOff as its switch (CSI wrapOff l / h). Glyph bytes go to
// libvterm, whose own autowrap stays off; after a glyph in column 80, with wrap on, the model
// moves to column 1 of the next line, scrolling on the last.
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
};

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
