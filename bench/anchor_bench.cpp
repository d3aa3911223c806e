// Side by side in one run, in the same 80x25 pseudo-terminal: the bytes issueview sends per key
// against programs people already find fast enough. A walk over every line of Spellcasting 201
// against `less -R -S` walking the same article coloured the same way (the same SGR form), in
// each colour mode; a main-menu move against `whiptail --menu` (16 colours, as whiptail draws)
// and `dialog --menu`; then the first screen, from the start to its last byte, beside less's
// and beside the spawn of a trivial program.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"
#include "console/cp437/cp437.h"
#include "content/article_store.h"

namespace {

using bench::Clock;
using bench::Sample;

// xterm 379's answers to issueview's start-up questions, byte for byte.
const std::string kXtermAnswers =
    "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 "
    "q\x1b\\\x1b[?2026;0$y\x1b[?69;2$y"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";

constexpr int kSpellcasting201 = 7;  // ArticleNumber, and its place in the Game Reviews menu
constexpr int kPagerLines = 15, kLessLines = 24;
constexpr int kMenuMoves = 12;
constexpr int kStarts = 10;
// Longer than the first screen's wait for the answers (50 ms), so that the questions alone do
// not pass for the first screen before a terminal that answers nothing.
constexpr int kStartQuietMs = 150;

// A colour mode: how the terminal presents itself, and the SGR form issueview then sends, which
// the article file for less is coloured in (text light grey on blue, black margins).
struct ColourMode {
    const char* name;
    const char* term;
    bool answers;
    const char *text, *margin, *blue;
    double scrollGoal;  // issueview's median over less's
};
const ColourMode kModes[] = {
    {"24-bit (answers as xterm)", "xterm", true, "38;2;170;170;170", "48;2;0;0;0", "48;2;0;0;170",
     0.55},
    {"256 colours (silent)", "xterm-256color", false, "38;5;248", "48;5;16", "48;5;19", 1.0},
    {"16 colours (silent)", "xterm", false, "37", "40", "44", 1.0},
};

e2e::StartOptions Terminal(const char* term, bool answers) {
    e2e::StartOptions o;
    o.environment = {{"TERM", term}, {"COLORTERM", ""}};
    if (answers) o.answers.answerToDa1 = kXtermAnswers;
    return o;
}

void Quiet(e2e::PtyScreen& screen, std::string_view keys) {
    screen.Send(keys);
    screen.WaitQuiet(40);
}

int ArticleLines() {
    return content::kArticleEntries[kSpellcasting201 - 1].length / content::kLineLength;
}

// Every line of the article, one Down at a time, to its last page.
std::vector<Sample> ViewerWalk(const ColourMode& m) {
    e2e::PtyScreen screen;
    std::vector<Sample> samples;
    if (!screen.Start(ISSUEVIEW_PATH, {}, Terminal(m.term, m.answers))) return samples;
    screen.WaitQuiet(200);
    Quiet(screen, "\x1b[B");  // Game Reviews
    Quiet(screen, "\r");
    for (int i = 1; i < kSpellcasting201; ++i)
        Quiet(screen, "\x1b[B");
    Quiet(screen, "\r");
    for (int i = 0; i < ArticleLines() - kPagerLines; ++i)
        samples.push_back(bench::MeasureKey(screen, "\x1b[B"));
    screen.Signal(SIGTERM);
    screen.WaitExit();
    return samples;
}

std::string ArticleFile(const ColourMode& m) {
    const content::ArticleEntry& entry = content::kArticleEntries[kSpellcasting201 - 1];
    const std::string sgr = "\x1b[";
    std::string text;
    for (int line = 0; line < entry.length / content::kLineLength; ++line) {
        const char* cells =
            content::ArticleStore + entry.firstPosition - 1 + line * content::kLineLength;
        text += sgr + m.text + ";" + m.margin + "m";
        for (int c = 0; c < content::kLineLength; ++c) {
            if (c == 3) text += sgr + m.blue + "m";
            if (c == 77) text += sgr + m.margin + "m";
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

std::vector<Sample> LessWalk(const ColourMode& m, const std::string& file) {
    e2e::PtyScreen screen;
    std::vector<Sample> samples;
    if (!screen.Start("/usr/bin/less", {"less", "-R", "-S", file}, Terminal(m.term, false))) {
        return samples;
    }
    screen.WaitQuiet(200);
    for (int i = 0; i < ArticleLines() - kLessLines; ++i)
        samples.push_back(bench::MeasureKey(screen, "j"));
    screen.Send("q");
    screen.WaitExit();
    return samples;
}

// Highlight moves that move: down the four entries and up again. Keys as the terminal sends
// them: curses programs turn on application cursor keys (SS3 forms).
std::vector<Sample> MenuMoves(const std::string& path, std::vector<std::string> argv,
                              const e2e::StartOptions& options, std::string_view down,
                              std::string_view up) {
    e2e::PtyScreen screen;
    std::vector<Sample> samples;
    if (access(path.c_str(), X_OK) != 0 || !screen.Start(path, std::move(argv), options)) {
        return samples;
    }
    screen.WaitQuiet(200);
    for (int i = 0; i < kMenuMoves; ++i)
        samples.push_back(bench::MeasureKey(screen, i % 6 < 3 ? down : up));
    screen.Signal(SIGTERM);
    screen.WaitExit();
    return samples;
}

std::vector<std::string> MenuArgs(const char* program) {
    return {
        program,        "--menu", "The QAX Report", "12", "40",     "4", "1", "Introduction", "2",
        "Game Reviews", "3",      "News/Releases",  "4",  "Credits"};
}

void PrintCompared(const char* what, const std::vector<Sample>& ours, const char* anchorName,
                   const std::vector<Sample>& anchor, double goal) {
    if (ours.empty() || anchor.empty()) {
        std::printf("%-40s (not measured: %s missing?)\n", what, anchorName);
        return;
    }
    const bench::Figures o = bench::Summary(bench::Bytes(ours));
    const bench::Figures a = bench::Summary(bench::Bytes(anchor));
    const double ratio = o.median / a.median;
    std::printf("%-40s %5.0f %5.0f %5.0f  %-15s %5.0f %5.0f %5.0f %6.2f %5.2f  %s\n", what,
                o.median, o.p90, o.max, anchorName, a.median, a.p90, a.max, ratio, goal,
                ratio <= goal ? "yes" : "NO");
    if (std::getenv("ANCHOR_BENCH_DUMP") != nullptr) {
        std::printf("    %s\n    %s\n", bench::Escaped(ours.back().output).c_str(),
                    bench::Escaped(anchor.back().output).c_str());
    }
}

// From the start to the first screen's last byte, kStarts times.
std::vector<Sample> FirstScreens(const std::string& path, const std::vector<std::string>& argv,
                                 const e2e::StartOptions& options) {
    std::vector<Sample> samples;
    for (int i = 0; i < kStarts; ++i) {
        e2e::PtyScreen screen;
        const Clock::time_point start = Clock::now();
        if (!screen.Start(path, argv, options)) return {};
        samples.push_back(bench::ReadFrame(screen, start, kStartQuietMs));
        screen.Signal(SIGTERM);
        screen.WaitExit();
    }
    return samples;
}

void PrintStart(const char* what, const std::vector<Sample>& samples) {
    if (samples.empty()) {
        std::printf("%-44s (not measured)\n", what);
        return;
    }
    std::vector<double> ms;
    for (const Sample& s : samples)
        ms.push_back(s.ms);
    const bench::Figures t = bench::Summary(ms);
    const bench::Figures b = bench::Summary(bench::Bytes(samples));
    std::printf("%-44s %7.1f %7.1f %7.1f %8.0f\n", what, t.median, t.p90, t.max, b.median);
}

}  // namespace

int main() {
    std::printf("issueview against anchors, side by side (80x25 pty, %d keys a walk)\n\n",
                ArticleLines() - kPagerLines);
    std::printf("%-40s %5s %5s %5s  %-15s %5s %5s %5s %6s %5s  %s\n", "bytes per key", "med", "p90",
                "max", "anchor", "med", "p90", "max", "ratio", "goal", "within");
    for (const ColourMode& m : kModes) {
        const std::string file = ArticleFile(m);
        const std::string what = std::string("scroll walk, ") + m.name;
        PrintCompared(what.c_str(), ViewerWalk(m), "less -R -S", LessWalk(m, file), m.scrollGoal);
        unlink(file.c_str());
    }
    PrintCompared("main-menu move, 16 colours (silent)",
                  MenuMoves(ISSUEVIEW_PATH, {}, Terminal("xterm", false), "\x1b[B", "\x1b[A"),
                  "whiptail --menu",
                  MenuMoves("/usr/bin/whiptail", MenuArgs("whiptail"), Terminal("xterm", false),
                            "\x1bOB", "\x1bOA"),
                  1.0);
    PrintCompared("main-menu move, 24-bit (answers)",
                  MenuMoves(ISSUEVIEW_PATH, {}, Terminal("xterm", true), "\x1b[B", "\x1b[A"),
                  "dialog --menu",
                  MenuMoves("/usr/bin/dialog", MenuArgs("dialog"), Terminal("xterm", true),
                            "\x1bOB", "\x1bOA"),
                  0.7);
    std::printf("(ratio: medians; a walk is every line of Spellcasting 201 scrolled by one)\n\n");

    std::printf("%-44s %7s %7s %7s %8s\n", "start to the first screen's last byte (ms)", "median",
                "p90", "max", "bytes");
    PrintStart("issueview, terminal answers as xterm",
               FirstScreens(ISSUEVIEW_PATH, {}, Terminal("xterm", true)));
    PrintStart("issueview, terminal answers nothing",
               FirstScreens(ISSUEVIEW_PATH, {}, Terminal("xterm", false)));
    const std::string file = ArticleFile(kModes[0]);
    PrintStart("less -R -S, the article",
               FirstScreens("/usr/bin/less", {"less", "-R", "-S", file}, Terminal("xterm", true)));
    unlink(file.c_str());
    PrintStart("a trivial program (/bin/echo), its spawn",
               FirstScreens("/bin/echo", {"echo", "ready"}, Terminal("xterm", false)));
    std::printf("(%d starts each; the last byte is the one after which %d ms pass in silence)\n",
                kStarts, kStartQuietMs);
    return 0;
}
