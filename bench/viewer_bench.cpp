// Per key of the viewer: the bytes the real issueview sends and the time from the key to the last
// byte of its frame, in a pseudo-terminal; then the allocations it makes after start-up over a long
// scripted run, counted by the LD_PRELOAD counter.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_support.h"

namespace {

// Drives the viewer twice, each time in a pseudo-terminal of its own. MeasureKeys walks a fixed
// route through the menus and one article and files its timed keys under rows, which Print reduces
// to medians and holds against goals. CountAllocations then runs a longer script with the counter
// preloaded and compares one shared number before and after it. Neither run checks where a key
// lands, so key order, repeat counts and menu sizes must agree.
constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kEnd = "\x1b[F", kHome = "\x1b[H",
                           kPgDn = "\x1b[6~", kEnter = "\r", kEsc = "\x1b";
// Also steers the route in MeasureKeys: 40 downs are whole rounds of the four main-menu entries,
// but leave the nine-entry menu four places further on (40 mod 9). Another value needs other
// positioning keys there.
constexpr int kRepeats = 40;
constexpr int kWalks = 5;               // whole-article walks for the one-line scroll
constexpr int kSpellcastingLines = 38;  // Spellcasting 201: 23 one-line scrolls to its last page

using bench::Sample;

Sample Measure(e2e::PtyScreen& screen, std::string_view keys) {
    return bench::MeasureKey(screen, keys);
}

// Sends a key that is not measured and lets its output settle, so that its bytes do not run into
// the next sample.
void Quiet(e2e::PtyScreen& screen, std::string_view keys) {
    screen.Send(keys);
    screen.WaitQuiet(40);
}

struct Row {
    const char* key;
    std::vector<Sample> samples;
    size_t byteGoal;  // 0: none; for the median
    // Held against the median as well, but with no value for "none": unlike byteGoal, 0 is still
    // tested.
    double msGoal;
};

void Print(const std::vector<Row>& rows) {
    std::printf("%-34s %6s %6s %6s %6s %9s %9s  %s\n", "key", "median", "p90", "max", "goal",
                "median ms", "max ms", "within goals");
    for (const Row& row : rows) {
        std::vector<double> ms;
        bool missing = false;
        for (const Sample& s : row.samples) {
            ms.push_back(s.ms);
            missing = missing || s.ms < 0;
        }
        const bench::Figures b = bench::Summary(bench::Bytes(row.samples));
        const bench::Figures t = bench::Summary(ms);
        // A negative time marks a key that got no frame. It would pull the median down and help
        // the row pass, so a single one fails the row.
        const bool ok =
            !missing && (row.byteGoal == 0 || b.median <= row.byteGoal) && t.median <= row.msGoal;
        // Room for the 20 digits of the largest 64-bit size_t and the terminating zero.
        char goal[24] = "-";
        if (row.byteGoal) std::snprintf(goal, sizeof goal, "%zu", row.byteGoal);
        std::printf("%-34s %6.0f %6.0f %6.0f %6s %9.3f %9.3f  %s\n", row.key, b.median, b.p90,
                    b.max, goal, t.median, t.max, ok ? "yes" : (missing ? "NO (no frame)" : "NO"));
        if (std::getenv("VIEWER_BENCH_DUMP") != nullptr) {
            // back() needs at least one sample, which MeasureKeys gives each row.
            std::printf("    %s\n", bench::Escaped(row.samples.back().output).c_str());
        }
    }
}

std::vector<Row> MeasureKeys() {
    e2e::PtyScreen screen;
    if (!screen.Start(ISSUEVIEW_PATH)) {
        std::fprintf(stderr, "viewer_bench: %s\n", screen.Error().c_str());
        std::exit(1);
    }
    screen.WaitQuiet(100);
    // The samples below are filed by index, so the order of these rows is fixed.
    std::vector<Row> rows = {
        {"main-menu move (Down)", {}, 100, 1}, {"section-menu move (Down)", {}, 100, 1},
        {"open an article (Enter)", {}, 0, 1}, {"one-line scroll, whole article", {}, 0, 1},
        {"ten-line page (PgDn)", {}, 0, 1},    {"last page (End)", {}, 0, 1},
        {"back to the menu (Esc)", {}, 0, 30},
    };
    for (int i = 0; i < kRepeats; ++i)
        rows[0].samples.push_back(Measure(screen, kDown));
    // Back on Game Reviews (row 6): the walk above went round the four entries ten times.
    Quiet(screen, kDown);
    Quiet(screen, kEnter);
    for (int i = 0; i < kRepeats; ++i)
        rows[1].samples.push_back(Measure(screen, kDown));
    // Forty downs over nine entries: now on entry 5; go to Spellcasting 201 (38 lines, row 22).
    for (int i = 0; i < 2; ++i)
        Quiet(screen, kDown);
    // A round starts on the article's menu entry and returns there by Esc, so the next Enter opens
    // the same article. Only the first five rounds walk it line by line: 5 x (38 - 15) = 115
    // samples, against 40 in the other rows.
    for (int i = 0; i < kRepeats; ++i) {
        rows[2].samples.push_back(Measure(screen, kEnter));
        for (int line = 0; i < kWalks && line < kSpellcastingLines - 15; ++line)
            rows[3].samples.push_back(Measure(screen, kDown));
        // Back to the top, so that the page key starts from the same place whether or not this
        // round walked the article.
        Quiet(screen, kHome);
        rows[4].samples.push_back(Measure(screen, kPgDn));
        Quiet(screen, kHome);
        rows[5].samples.push_back(Measure(screen, kEnd));
        rows[6].samples.push_back(Measure(screen, kEsc));
    }
    // One Esc leaves the section menu, the next leaves the main menu and with it the program,
    // which WaitExit needs.
    Quiet(screen, kEsc);
    Quiet(screen, kEsc);
    screen.WaitExit();
    return rows;
}

// Another process changes the number, so volatile makes each call load it from the mapping again.
uint64_t ReadCount(const volatile uint64_t* count) {
    return *count;
}

// A long scripted run under the allocation counter.
void CountAllocations() {
    char path[] = "/tmp/viewer_bench_mallocXXXXXX";
    const int fd = mkstemp(path);
    // The file needs its size first: reading a mapped page of an empty file raises SIGBUS. The
    // bytes added are zero, so the count starts at 0.
    if (fd < 0 || ftruncate(fd, sizeof(uint64_t)) != 0) {
        std::perror("viewer_bench");
        return;
    }
    void* map = mmap(nullptr, sizeof(uint64_t), PROT_READ, MAP_SHARED, fd, 0);
    // The mapping outlives the descriptor. The counter opens the file by its path, so unlink has
    // to wait until the run is over.
    close(fd);
    if (map == MAP_FAILED) {
        std::perror("viewer_bench");
        unlink(path);
        return;
    }
    const auto* count = static_cast<const volatile uint64_t*>(map);

    e2e::PtyScreen screen;
    e2e::StartOptions options;
    options.environment = {{"LD_PRELOAD", MALLOC_COUNTER_PATH}, {"VIEWER_MALLOC_COUNT_FILE", path}};
    if (!screen.Start(ISSUEVIEW_PATH, {}, options)) {
        std::fprintf(stderr, "viewer_bench: %s\n", screen.Error().c_str());
        unlink(path);
        return;
    }
    screen.WaitQuiet(150);
    // Taken once the first screen has settled, so that start-up allocations fall before the
    // baseline.
    const uint64_t atStart = ReadCount(count);
    int keys = 0;
    auto press = [&](std::string_view k) {
        screen.Send(k);
        // A lone Esc is also the first byte of the arrow and page keys, so it gets a longer pause
        // before the next key follows.
        screen.WaitQuiet(k == kEsc ? 40 : 5);
        ++keys;
    };
    // A round is 4 + 2 + 9 x 12 + 3 + 4 x 5 + 7 = 144 presses, 2880 over the 20 rounds.
    for (int round = 0; round < 20; ++round) {
        for (int m = 0; m < 4; ++m)
            press(kDown);
        press(kDown);  // Game Reviews
        press(kEnter);
        for (int entry = 0; entry < 9; ++entry) {
            press(kEnter);
            for (int i = 0; i < 5; ++i)
                press(kDown);
            press(kPgDn);
            press(kEnd);
            press(kUp);
            press(kHome);
            press(kEsc);
            press(kDown);
        }
        press(kEsc);
        press(kDown);  // News/Releases
        press(kEnter);
        for (int entry = 0; entry < 4; ++entry) {
            press(kEnter);
            press(kPgDn);
            press(kEnd);
            press(kEsc);
            press(kDown);
        }
        press(kEsc);
        press(kDown);  // Credits
        press(kEnter);
        press("x");
        press(kEsc);
        press(kUp);
        press("\x03");
    }
    // Read before the last Esc, so that allocations made while the program ends are left out.
    const uint64_t atEnd = ReadCount(count);
    screen.Send(kEsc);
    const e2e::ExitStatus status = screen.WaitExit();
    std::printf("\nallocations: %llu at start-up, %llu more over %d keys after it (goal 0): %s\n",
                static_cast<unsigned long long>(atStart),
                static_cast<unsigned long long>(atEnd - atStart), keys,
                atEnd == atStart ? "yes" : "NO");
    // With nothing counted both readings are 0 and the line above says "yes", so a zero baseline
    // is pointed out.
    if (atStart == 0) std::printf("(the counter saw nothing: was it preloaded?)\n");
    if (!status.exited || status.code != 0) std::printf("(the scripted run did not end with 0)\n");
    munmap(map, sizeof(uint64_t));
    unlink(path);
}

}  // namespace

int main() {
    std::printf(
        "issueview in a pseudo-terminal (80x25, TERM=xterm-256color, answering nothing: 256 "
        "colours),\n%d keys each, the scroll %d walks over every line of Spellcasting 201; bytes "
        "and ms to the frame's last byte\n\n",
        kRepeats, kWalks);
    Print(MeasureKeys());
    CountAllocations();
    return 0;
}
