// Side by side in one run, in the same 80x25 pseudo-terminal that answers as xterm does
// (TERM=xterm, no COLORTERM): the bytes issueview sends per key against two programs people
// already find fast enough, `less -R -S` scrolling the same article coloured the same way and
// a curses menu (`dialog --menu`) moving its highlight; then the time from start to the first
// frame, for issueview before a terminal that answers as xterm and one that answers nothing,
// beside less's first frame.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/cp437/cp437.h"
#include "content/article_store.h"
#include "tests/e2e/pty_screen.h"

namespace {

using Clock = std::chrono::steady_clock;

// xterm 379's answers to issueview's start-up questions, byte for byte.
const std::string kXtermAnswers =
    "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?2026;0$y"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

constexpr int kSpellcasting201 = 7;  // ArticleNumber, and its place in the Game Reviews menu
constexpr int kScrolls = 12;         // less shows 24 of the article's 38 lines: 14 scrolls left
constexpr int kMenuMoves = 12;
constexpr int kStarts = 10;

e2e::StartOptions Xterm(bool answers) {
    e2e::StartOptions o;
    o.environment = {{"TERM", "xterm"}, {"COLORTERM", ""}};
    if (answers) o.answers.answerToDa1 = kXtermAnswers;
    return o;
}

size_t KeyBytes(e2e::PtyScreen& screen, std::string_view key) {
    screen.WaitQuiet(40);
    screen.ClearOutput();
    screen.Send(key);
    screen.WaitQuiet(40);
    if (std::getenv("ANCHOR_BENCH_DUMP") != nullptr) {
        std::string shown;
        for (unsigned char c : screen.Output()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, c >= 32 && c < 127 ? "%c" : "\\x%02x", c);
            shown += hex;
        }
        std::printf("    %s\n", shown.c_str());
    }
    return screen.Output().size();
}

struct Figures {
    size_t median, max;
};
Figures Summary(std::vector<size_t> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.back()};
}

std::vector<size_t> ViewerScrolls() {
    e2e::PtyScreen screen;
    std::vector<size_t> bytes;
    if (!screen.Start(ISSUEVIEW_PATH, {}, Xterm(true))) return bytes;
    screen.WaitQuiet(200);
    screen.Send("\x1b[B");  // Game Reviews
    screen.WaitQuiet(40);
    screen.Send("\r");
    screen.WaitQuiet(40);
    for (int i = 1; i < kSpellcasting201; ++i) {
        screen.Send("\x1b[B");
        screen.WaitQuiet(40);
    }
    screen.Send("\r");
    screen.WaitQuiet(100);
    for (int i = 0; i < kScrolls; ++i)
        bytes.push_back(KeyBytes(screen, "\x1b[B"));
    screen.Signal(SIGTERM);
    screen.WaitExit();
    return bytes;
}

// The article as a file for less: each line's margins (columns 1-3 and 78-80) black, the text
// light grey on blue, in the 24-bit SGR form issueview itself sends to this terminal.
std::string ArticleFile() {
    const content::ArticleEntry& entry = content::kArticleEntries[kSpellcasting201 - 1];
    std::string text;
    for (int line = 0; line < entry.length / content::kLineLength; ++line) {
        const char* cells =
            content::ArticleStore + entry.firstPosition - 1 + line * content::kLineLength;
        text += "\x1b[38;2;170;170;170;48;2;0;0;0m";
        for (int c = 0; c < content::kLineLength; ++c) {
            if (c == 3) text += "\x1b[48;2;0;0;170m";
            if (c == 77) text += "\x1b[48;2;0;0;0m";
            const console::Utf8Glyph& g = console::Cp437ToUtf8(static_cast<uint8_t>(cells[c]));
            text.append(g.bytes, g.length);
        }
        text += "\x1b[0m\n";
    }
    char path[] = "/tmp/anchor_bench_articleXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "";
    const ssize_t written = write(fd, text.data(), text.size());
    close(fd);
    return written == static_cast<ssize_t>(text.size()) ? path : "";
}

std::vector<size_t> LessScrolls(const std::string& file) {
    e2e::PtyScreen screen;
    std::vector<size_t> bytes;
    if (!screen.Start("/usr/bin/less", {"less", "-R", "-S", file}, Xterm(true))) return bytes;
    screen.WaitQuiet(200);
    for (int i = 0; i < kScrolls; ++i)
        bytes.push_back(KeyBytes(screen, "j"));
    screen.Send("q");
    screen.WaitExit();
    return bytes;
}

// Highlight moves that move: down the four entries and up again.
// Keys as the terminal sends them: curses programs turn on application cursor keys (SS3 forms).
std::vector<size_t> MenuMoves(const std::string& path, std::vector<std::string> argv,
                              std::string_view down, std::string_view up) {
    e2e::PtyScreen screen;
    std::vector<size_t> bytes;
    if (!screen.Start(path, std::move(argv), Xterm(true))) return bytes;
    screen.WaitQuiet(200);
    for (int i = 0; i < kMenuMoves; ++i)
        bytes.push_back(KeyBytes(screen, i % 6 < 3 ? down : up));
    screen.Signal(SIGTERM);
    screen.WaitExit();
    return bytes;
}

// Milliseconds from the start of the program to the moment its first screen shows text.
std::vector<double> FirstFrames(const std::string& path, const std::vector<std::string>& argv,
                                const e2e::StartOptions& options, std::string_view text) {
    std::vector<double> ms;
    for (int i = 0; i < kStarts; ++i) {
        e2e::PtyScreen screen;
        const Clock::time_point start = Clock::now();
        if (!screen.Start(path, argv, options) || !screen.WaitForText(text)) return {};
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        screen.Signal(SIGTERM);
        screen.WaitExit();
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

void PrintBytes(const char* what, const std::vector<size_t>& ours, const char* anchorName,
                const std::vector<size_t>& anchor, double goal) {
    if (ours.empty() || anchor.empty()) {
        std::printf("%-32s (not measured: %s missing?)\n", what, anchorName);
        return;
    }
    const Figures o = Summary(ours), a = Summary(anchor);
    const double ratio = static_cast<double>(o.median) / static_cast<double>(a.median);
    const double worst = static_cast<double>(o.max) / static_cast<double>(a.max);
    std::printf("%-32s %8zu %8zu %-14s %8zu %8zu %7.2f %7.2f %6.2f  %s\n", what, o.median, o.max,
                anchorName, a.median, a.max, ratio, worst, goal, ratio <= goal ? "yes" : "NO");
}

void PrintStart(const char* what, const std::vector<double>& ms) {
    if (ms.empty()) {
        std::printf("%-44s (not measured)\n", what);
        return;
    }
    std::printf("%-44s %8.1f %8.1f %8.1f\n", what, ms.front(), ms[ms.size() / 2], ms.back());
}

}  // namespace

int main() {
    const std::string file = ArticleFile();
    std::printf(
        "issueview against anchors, side by side (80x25 pty answering as xterm, TERM=xterm)\n\n");
    std::printf("%-32s %8s %8s %-14s %8s %8s %7s %7s %6s  %s\n", "bytes per key", "median", "max",
                "anchor", "median", "max", "ratio", "max/max", "goal", "within");
    PrintBytes("one-line scroll, Spellcasting 201", ViewerScrolls(), "less -R -S",
               LessScrolls(file), 1.0);
    PrintBytes(
        "main-menu move", MenuMoves(ISSUEVIEW_PATH, {}, "\x1b[B", "\x1b[A"), "dialog --menu",
        MenuMoves("/usr/bin/dialog",
                  {"dialog", "--menu", "The QAX Report", "12", "40", "4", "1", "Introduction", "2",
                   "Game Reviews", "3", "News/Releases", "4", "Credits"},
                  "\x1bOB", "\x1bOA"),
        0.7);
    std::printf("(ratio: medians; max/max: largest frames)\n\n");

    std::printf("%-44s %8s %8s %8s\n", "start to first frame (ms, 10 starts)", "min", "median",
                "max");
    PrintStart("issueview, terminal answers as xterm",
               FirstFrames(ISSUEVIEW_PATH, {}, Xterm(true), "Introduction"));
    PrintStart("issueview, terminal answers nothing",
               FirstFrames(ISSUEVIEW_PATH, {}, Xterm(false), "Introduction"));
    PrintStart("less -R -S, the article", FirstFrames("/usr/bin/less", {"less", "-R", "-S", file},
                                                      Xterm(true), "SPELLCASTING 201"));
    unlink(file.c_str());
    return 0;
}
