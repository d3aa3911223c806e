// The renderer's bytes against a naive full repaint for the screens the programs draw, the time
// to build a frame, the delivery time of a lone Esc through the decoder's silence wait (on the
// console probe in a pseudo-terminal), and heap allocations over a long scripted run.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "console/cp437/cp437.h"
#include "console/terminal/input/key_decoder.h"
#include "console/terminal/render/renderer.h"
#include "content/article_store.h"
#include "content/issue_pictures.h"

// Allocation counter: every operator new and malloc while counting is on.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
static bool counting = false;
static long allocations = 0;
extern "C" void* malloc(size_t n) {
    if (counting) ++allocations;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t m) {
    if (counting) ++allocations;
    return __libc_calloc(n, m);
}
extern "C" void* realloc(void* p, size_t n) {
    if (counting) ++allocations;
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) {
    __libc_free(p);
}
void* operator new(size_t n) {
    if (void* p = malloc(n)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    free(p);
}
void operator delete(void* p, size_t) noexcept {
    free(p);
}

namespace {

using console::kColumns;
using console::kScreenBytes;

struct Screen {
    uint8_t cells[kScreenBytes];
    int column, row;
};

Screen FromPicture(const console::ScreenPicture& p, int column, int row) {
    Screen s;
    std::memcpy(s.cells, p.bytes, kScreenBytes);
    s.column = column;
    s.row = row;
    return s;
}

// The main menu with the highlight on one row, as the viewer draws it.
Screen Menu(int row) {
    Screen s = FromPicture(content::MainMenuPicture, 75, row);
    uint8_t* cell = s.cells + ((row - 1) * kColumns + 60) * 2;
    for (int i = 0; i < 14; ++i)
        cell[i * 2 + 1] = 0x09;
    return s;
}

// The pager over review frame 1 at a line offset: rows 8-22, text attribute 17h in 4-77.
Screen Pager(int lineOffset) {
    Screen s = FromPicture(content::ReviewFramePicture(1), 80, 25);
    const char* text = content::ArticleStore + lineOffset * content::kLineLength;
    for (int r = 8; r <= 22; ++r) {
        for (int c = 1; c <= 80; ++c) {
            uint8_t* cell = s.cells + ((r - 1) * kColumns + c - 1) * 2;
            cell[0] = static_cast<uint8_t>(text[(r - 8) * 80 + c - 1]);
            if (c >= 4 && c <= 77) cell[1] = 0x17;
        }
    }
    return s;
}

std::unique_ptr<console::render::Frame> frame = std::make_unique<console::render::Frame>();

int Render(console::render::Renderer& r, const Screen& s) {
    console::render::BuildFrame(r, s.cells, s.column, s.row, 80, 25, false, *frame);
    return frame->length;
}

// Every cell rewritten: home, each row placed, SGR whenever the attribute changes.
int NaiveBytes(const Screen& s, console::ColourMode mode) {
    int bytes = 6 + 6;  // cursor hide and show
    int attribute = -1;
    const int sgr = mode == console::ColourMode::kSixteen      ? 8
                    : mode == console::ColourMode::kIndexed256 ? 18
                                                               : 30;
    for (int row = 0; row < 25; ++row) {
        bytes += 6;
        for (int c = 0; c < kColumns; ++c) {
            const uint8_t* cell = s.cells + (row * kColumns + c) * 2;
            if ((cell[1] & 0x7F) != attribute) bytes += sgr;
            attribute = cell[1] & 0x7F;
            bytes += console::Cp437ToUtf8(cell[0]).length;
        }
    }
    return bytes + 8;
}

// The frame's bytes with control bytes written as \x.., for CONSOLE_BENCH_DUMP.
void PrintEscaped(const console::render::Frame& f) {
    std::printf("    ");
    for (int i = 0; i < f.length; ++i) {
        const unsigned char c = static_cast<unsigned char>(f.bytes[i]);
        if (c >= 32 && c < 127 && c != '\\') {
            std::putchar(c);
        } else {
            std::printf("\\x%02x", c);
        }
    }
    std::printf("\n");
}

// The terminals the tables stand for, as their answers leave the capabilities: xterm erases and
// scrolls in the background colour and has left and right margins; kitty erases in it but its
// scrolls bring rows in in its default colours; screen and tmux do neither. None of them
// reports synchronized output.
enum class Kind { kXterm, kKitty, kScreen };
console::TerminalCapabilities Terminal(console::ColourMode mode, Kind kind) {
    return {.colours = mode,
            .utf8 = true,
            .backgroundErase = kind != Kind::kScreen,
            .backgroundScroll = kind == Kind::kXterm,
            .synchronizedOutput = false,
            .leftRightMargins = kind == Kind::kXterm};
}

struct Scenario {
    const char* name;
    Screen before, after;
    const char* goal;
};

double MicrosPerFrame(console::ColourMode mode, Kind kind, const Screen& a, const Screen& b) {
    auto r = std::make_unique<console::render::Renderer>();
    console::render::StartRenderer(*r, Terminal(mode, kind));
    Render(*r, a);
    constexpr int kRounds = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRounds; ++i)
        Render(*r, (i & 1) ? a : b);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / kRounds;
}

void ByteTable() {
    std::vector<Scenario> scenarios = {
        {"full picture (first frame)", Screen{}, Menu(5), "ratio to naive"},
        {"one-label highlight change", Menu(5), Menu(6), "<= 100 bytes"},
        {"one-line scroll, rows 8-22", Pager(0), Pager(1), "<= 120 bytes"},
        {"ten-line page, rows 8-22", Pager(0), Pager(10), ""},
        {"new page picture", Menu(5), FromPicture(content::IntroductionPicture, 80, 25), ""},
    };
    const struct {
        console::ColourMode mode;
        const char* name;
    } modes[] = {{console::ColourMode::kSixteen, "16 colours"},
                 {console::ColourMode::kIndexed256, "256 colours"},
                 {console::ColourMode::kTrueColour, "24-bit"}};
    const struct {
        Kind kind;
        const char* name;
    } kinds[] = {{Kind::kXterm, "xterm: background-colour erase, left and right margins"},
                 {Kind::kKitty, "kitty: background-colour erase, scrolls not filled"},
                 {Kind::kScreen, "screen, tmux: no erase, no margins"}};
    for (const auto& k : kinds)
        for (const auto& m : modes) {
            std::printf("\nrenderer bytes per frame, %s, UTF-8, %s\n", m.name, k.name);
            std::printf("%-30s %9s %9s %8s %9s  %s\n", "scenario", "renderer", "naive", "ratio",
                        "us/frame", "goal");
            for (const Scenario& s : scenarios) {
                auto r = std::make_unique<console::render::Renderer>();
                console::render::StartRenderer(*r, Terminal(m.mode, k.kind));
                int bytes;
                if (s.goal == std::string("ratio to naive")) {
                    bytes = Render(*r, s.after);
                } else {
                    Render(*r, s.before);
                    bytes = Render(*r, s.after);
                }
                const int naive = NaiveBytes(s.after, m.mode);
                std::printf("%-30s %9d %9d %7.1f%% %9.1f  %s\n", s.name, bytes, naive,
                            100.0 * bytes / naive,
                            MicrosPerFrame(m.mode, k.kind, s.before, s.after), s.goal);
                if (std::getenv("CONSOLE_BENCH_DUMP") != nullptr && bytes < 400) {
                    // The timing runs above used the frame buffer: build this frame again.
                    auto again = std::make_unique<console::render::Renderer>();
                    console::render::StartRenderer(*again, Terminal(m.mode, k.kind));
                    Render(*again, s.before);
                    Render(*again, s.after);
                    PrintEscaped(*frame);
                }
            }
        }
}

// Renderer and decoder over a long scripted run: pager scrolls, menu moves, key bytes.
void AllocationRun() {
    auto r = std::make_unique<console::render::Renderer>();
    console::render::StartRenderer(*r, Terminal(console::ColourMode::kTrueColour, Kind::kXterm));
    console::input::KeyDecoder d;
    console::input::StartDecoder(d, 25);
    const Screen menus[2] = {Menu(5), Menu(6)};
    const std::string keys = "\x1b[A\x1b[B\x1bOP\x1b[1;5D\xc3\xa9x\r\n\x1b[6~\x1b";
    counting = true;
    long frames = 0, keyBytes = 0;
    for (int round = 0; round < 2000; ++round) {
        Render(*r, Pager(round % 300));
        Render(*r, menus[round & 1]);
        frames += 2;
        // Every key in PC bytes: 0 and the scan code for an extended one.
        const auto count = [&](const console::input::DecodeEvent& e) {
            for (int k = 0; k < e.keyCount; ++k)
                keyBytes += e.keys[k].code == console::kExtendedKey ? 2 : 1;
        };
        for (char c : keys)
            count(console::input::DecodeByte(d, static_cast<uint8_t>(c)));
        count(console::input::DecodeSilence(d, 100));
    }
    counting = false;
    std::printf("\nheap allocations over %ld frames and %ld key bytes: %ld\n", frames, keyBytes,
                allocations);
}

#ifdef CONSOLE_PROBE_PATH
// The console probe in a pseudo-terminal of 80x25, read as raw bytes.
struct Probe {
    int master = -1;
    pid_t pid = -1;
    std::string out;

    void Start(const std::vector<std::pair<const char*, const char*>>& environment) {
        winsize size{};
        size.ws_col = 80;
        size.ws_row = 25;
        pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            setenv("TERM", "xterm-256color", 1);
            setenv("LC_ALL", "C.UTF-8", 1);
            // This pty answers no start-up question, and while answers are awaited (up to a
            // second) a lone Esc waits as an answer's start would: ask none, so that keys are
            // timed as on a terminal that has answered.
            setenv("QAX_PROBE_MS", "0", 1);
            for (const auto& [name, value] : environment)
                setenv(name, value, 1);
            execl(CONSOLE_PROBE_PATH, CONSOLE_PROBE_PATH, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    bool ReadUntil(const char* text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (out.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return false;
            out.append(buffer, n);
        }
        return true;
    }
    // Reads until no byte came for quietMs: the frames only carry what changed, so a line's
    // text need not appear whole in them.
    void ReadQuiet(int quietMs) {
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, quietMs) <= 0) return;
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return;
            out.append(buffer, n);
        }
    }
    void Write(const std::string& keys) {
        if (write(master, keys.data(), keys.size()) < 0) std::perror("write");
    }
    ~Probe() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (master >= 0) close(master);
    }
};

// Milliseconds from writing keys to the probe until text appears in its output.
double Reaction(const char* escDelay, const char* keys, const char* reaction) {
    Probe probe;
    probe.Start(escDelay ? std::vector<std::pair<const char*, const char*>>{{"ESCDELAY", escDelay}}
                         : std::vector<std::pair<const char*, const char*>>{});
    probe.ReadUntil("ready");
    probe.out.clear();
    const auto start = std::chrono::steady_clock::now();
    probe.Write(keys);
    if (!probe.ReadUntil(reaction)) return -1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void LatencyTable() {
    std::printf("\nkey delivery on the console probe in a pty (ms, 15 runs each)\n");
    std::printf("%-34s %7s %7s %7s\n", "key", "min", "median", "max");
    const struct {
        const char* name;
        const char* escDelay;
        const char* keys;
        const char* reaction;
    } cases[] = {
        {"Esc, default delay (25 ms)", nullptr, "\x1b", "bye"},
        {"Esc, ESCDELAY=10", "10", "\x1b", "bye"},
        {"Esc, ESCDELAY=100", "100", "\x1b", "bye"},
        {"Up (no wait)", nullptr, "\x1b[A", "key 0 72"},
        {"letter (no wait)", nullptr, "a", "key 97"},
    };
    for (const auto& c : cases) {
        std::vector<double> times;
        for (int i = 0; i < 15; ++i)
            times.push_back(Reaction(c.escDelay, c.keys, c.reaction));
        std::sort(times.begin(), times.end());
        std::printf("%-34s %7.1f %7.1f %7.1f\n", c.name, times.front(), times[times.size() / 2],
                    times.back());
    }
}

#ifdef MALLOC_COUNTER_PATH
long ReadCount(const char* path) {
    uint64_t count = 0;
    const int fd = open(path, O_RDONLY);
    if (fd < 0 || pread(fd, &count, sizeof count, 0) != sizeof count) count = 0;
    if (fd >= 0) close(fd);
    return static_cast<long>(count);
}

// The whole device path (decoder, renderer, frames, line input) in the real probe.
void ProbeAllocations() {
    char path[] = "/tmp/console_bench_mallocXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return;
    close(fd);
    Probe probe;
    probe.Start({{"LD_PRELOAD", MALLOC_COUNTER_PATH}, {"VIEWER_MALLOC_COUNT_FILE", path}});
    if (!probe.ReadUntil("ready")) return;
    const long atStart = ReadCount(path);
    constexpr int kRounds = 200;
    long keyBytes = 0;
    for (int i = 0; i < kRounds; ++i) {
        const std::string keys =
            "\x1b[A\x1b[6~a\xc3\xa9\x1bOPline " + std::to_string(i % 10) + "\r";
        probe.Write(keys);
        keyBytes += static_cast<long>(keys.size());
        probe.ReadQuiet(20);
    }
    const long after = ReadCount(path);
    std::printf(
        "heap allocations in the probe after start-up over %ld key bytes (arrows, PgDn, "
        "letters, UTF-8, line reads): %ld"
        " (%ld during start-up)\n",
        keyBytes, after - atStart, atStart);
    unlink(path);
}
#endif
#endif

}  // namespace

int main() {
    ByteTable();
    AllocationRun();
#ifdef CONSOLE_PROBE_PATH
    LatencyTable();
#ifdef MALLOC_COUNTER_PATH
    ProbeAllocations();
#endif
#else
    std::printf("\n(no console probe built: Esc latency not measured)\n");
#endif
    return 0;
}
