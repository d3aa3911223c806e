// The pty harness: forks the program onto a new pseudo-terminal, pumps its output into
// libvterm, and answers the tests' questions about the screen, the exit and the settings.
#include "tests/e2e/pty_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "tests/e2e/no_scroll_fill.h"

// Runs a program on a pseudo-terminal of its own and keeps a model of what its user would see.
// Start forks the child; from then on ReadAvailable is the pump: it sends scripted answers that
// are due, reads the master and hands the bytes to Feed, which records them raw, looks for the
// device-attributes question and passes whole characters to libvterm. libvterm's callbacks note
// bells, cursor changes and scrolled-off lines, and the cell and row queries read its screen. No
// thread works in the background, so the screen moves on and answers leave only while a test is
// inside a call that pumps, such as WaitFor, WaitQuiet or WaitExit.
extern char** environ;

namespace e2e {
namespace {

// The VGA palette and the ANSI order again, not taken from console/model/colours.h: the oracle
// must stay independent of the code it checks, so a wrong entry there cannot pass here.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// ANSI colour a is PC colour kAnsiToPc[a]: the PC has blue in bit 0, ANSI red.
constexpr int kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The environment variables a test must not inherit, since they change what the console sends.
constexpr std::string_view kDroppedVariables[] = {"TERM",     "COLORTERM",   "LANG",  "LANGUAGE",
                                                  "ESCDELAY", "COLUMNS",     "LINES", "TMUX",
                                                  "STY",      "QAX_PROBE_MS"};

// Indexes 0-15 are the VGA colours in ANSI order, 16-231 a 6x6x6 cube, 232-255 a grey ramp. For
// 208 the cube offset is 192, giving levels 5, 2 and 0, so (255, 135, 0); 255 gives grey 8 + 230 =
// 238.
Rgb XtermColour(int index) {
    if (index < 16) return kVga[kAnsiToPc[index % 8] + (index >= 8 ? 8 : 0)];
    if (index < 232) {
        constexpr uint8_t kLevels[6] = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        return Rgb{kLevels[i / 36], kLevels[i / 6 % 6], kLevels[i % 6]};
    }
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return Rgb{grey, grey, grey};
}

// Squared distance in RGB, no weighting. The strict comparison below lets the lower number win a
// tie: (255, 135, 0) is 9725 away from both 6 and 12, and the result is 6.
int NearestVga(Rgb rgb) {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int pc = 0; pc < 16; ++pc) {
        const long dr = rgb.red - kVga[pc].red, dg = rgb.green - kVga[pc].green,
                   db = rgb.blue - kVga[pc].blue;
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = pc;
        }
    }
    return best;
}

// Takes a whole NAME=value entry. Without an equals sign find gives npos and the entire entry
// counts as the name.
bool Dropped(std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    // The locale categories are matched by prefix, so that none of them can override the LC_ALL
    // the child is given.
    if (name.substr(0, 3) == "LC_") return true;
    for (std::string_view d : kDroppedVariables) {
        if (name == d) return true;
    }
    return false;
}

// Builds the list in three layers: the defaults here, the test's settings over them, then whatever
// the test process has that is neither dropped nor set by name.
std::vector<std::string> ChildEnvironment(const StartOptions& options) {
    std::vector<std::pair<std::string, std::string>> settings = {{"TERM", "xterm-256color"},
                                                                 {"LC_ALL", "C.UTF-8"}};
    for (const auto& setting : options.environment) {
        bool replaced = false;
        for (auto& s : settings) {
            if (s.first == setting.first) {
                s.second = setting.second;
                replaced = true;
            }
        }
        if (!replaced) settings.push_back(setting);
    }
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (Dropped(entry)) continue;
        // An inherited variable is left out even when its setting is empty. Together with the
        // check for empty values below, this makes {"COLORTERM", ""} mean unset, not set to
        // nothing.
        bool overridden = false;
        for (const auto& s : settings) {
            overridden |= entry.substr(0, entry.find('=')) == s.first;
        }
        if (!overridden) env.emplace_back(entry);
    }
    for (const auto& s : settings) {
        if (!s.second.empty()) env.push_back(s.first + "=" + s.second);
    }
    return env;
}

// The leading byte carries the length and the top bits, each further byte six bits: U+2500 becomes
// E2 94 80.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The flags follow the latest value, except altScreenUsed, which is only ever set, so a test can
// still see the switch after the program has gone back to the main screen.
int OnSetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* events = static_cast<TerminalEvents*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) events->cursorVisible = value->boolean != 0;
    if (prop == VTERM_PROP_CURSORSHAPE) events->cursorShape = value->number;
    if (prop == VTERM_PROP_CURSORBLINK) events->cursorBlink = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN && value->boolean) events->altScreenUsed = true;
    return 1;
}

int OnBell(void* user) {
    ++static_cast<TerminalEvents*>(user)->bells;
    return 1;
}

// The line's cells are not kept, just the count: a program that paints in place should leave it at
// zero.
int OnPushLine(int, const VTermScreenCell*, void* user) {
    ++static_cast<TerminalEvents*>(user)->linesScrolledOff;
    return 1;
}

// Filled by position, so the order must match libvterm's struct: damage, moverect, movecursor,
// settermprop, bell, resize, sb_pushline, sb_popline. libvterm skips the null ones.
constexpr VTermScreenCallbacks kCallbacks = {
    nullptr, nullptr, nullptr, OnSetTermProp, OnBell, nullptr, OnPushLine, nullptr,
};

// Stops at the first error other than EINTR. The master is non-blocking, so unlike Send this does
// not wait for room; a master of -1 writes nothing.
void WriteAllTo(int master, const char* bytes, size_t length) {
    while (length > 0 && master >= 0) {
        const ssize_t n = write(master, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// libvterm's answers (cursor reports, device attributes), when the test asks for them, go back
// to the child as typed input.
void OnTerminalOutput(const char* bytes, size_t length, void* user) {
    const auto* route = static_cast<const ReplyRoute*>(user);
    if (route->forward) WriteAllTo(route->master, bytes, length);
}

// Takes the colour by value because the conversion below rewrites it in place.
Colour ToColour(const VTermScreen* screen, VTermColor colour, bool foreground) {
    Colour out{};
    out.isDefault =
        foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    // Must be read before the conversion, which turns an indexed colour into plain RGB and loses
    // the index. -1 stands for a colour that was not given by index.
    out.index = VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
    vterm_screen_convert_color_to_rgb(screen, &colour);
    out.rgb = Rgb{colour.rgb.red, colour.rgb.green, colour.rgb.blue};
    return out;
}

// The steady clock, so that a change of the system time cannot stretch or cut a deadline.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// In the child between fork and exec: only async-signal-safe calls. The descriptors given
// were all moved to 10 and above first, so setting up 0-3 cannot overwrite one still needed
// (the test process may itself run with 0-2 closed, and then the pty took those numbers).
[[noreturn]] void ExecChild(int slave, int input, int report, const StartOptions& options,
                            const char* dir, const char* path, char* const* argv,
                            char* const* envp) {
    const StdinMode mode = options.stdinMode;
    // A terminal can become the controlling one only for a session leader that has none yet, so
    // setsid has to come before TIOCSCTTY.
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    // The blocked-signal mask survives exec; without this the child would start with whatever the
    // test process had blocked.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    // Exec resets handlers but keeps ignored signals ignored, and Start ignores SIGPIPE in the
    // parent when stdin is a pipe. The calls for SIGKILL and SIGSTOP fail without effect.
    for (int s = 1; s < NSIG; ++s)
        signal(s, SIG_DFL);
    if (options.fileSizeLimit >= 0) {
        const rlimit limit{static_cast<rlim_t>(options.fileSizeLimit),
                           static_cast<rlim_t>(options.fileSizeLimit)};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // dup2 leaves close-on-exec off on the copy, so 0-2 survive the exec although their sources
    // are marked.
    dup2(slave, 1);
    dup2(slave, 2);
    if (mode == StdinMode::Pty) {
        dup2(slave, 0);
    } else if (mode == StdinMode::Closed) {
        close(0);
    } else {
        dup2(input, 0);
    }
    // Descriptor 3 tells the parent why exec failed; close-on-exec, so success closes it.
    dup3(report, 3, O_CLOEXEC);
    // Drops the copies at 10 and above and anything inherited from the test process. Descriptor 3
    // stays for the report.
    close_range(4, ~0U, 0);
    int err = 0;
    // The directory changes before exec, so a relative program path is looked up from the new
    // directory.
    if (dir != nullptr && chdir(dir) != 0) {
        err = errno;
    } else {
        execve(path, argv, envp);
        err = errno;
    }
    ssize_t ignored = write(3, &err, sizeof err);
    (void)ignored;
    // _exit, not exit: the exit handlers and unflushed stdio buffers here are copies of the test
    // process's and must not run or be written twice.
    _exit(127);
}

}  // namespace

Rgb VgaColour(int pcColour) {
    return kVga[pcColour & 15];
}

// Field by field, since bytes of the struct outside these fields could differ without the settings
// differing.
bool SameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// Gives -1 for the default colour. Indexes from 16 up go through this file's own XtermColour
// rather than libvterm's RGB: 208 becomes (255, 135, 0) and then 6.
int PcColour(const Colour& colour) {
    if (colour.isDefault) return -1;
    if (colour.index >= 0 && colour.index < 16) {
        return kAnsiToPc[colour.index % 8] + (colour.index >= 8 ? 8 : 0);
    }
    if (colour.index >= 16) return NearestVga(XtermColour(colour.index));
    return NearestVga(colour.rgb);
}

PtyScreen::PtyScreen(int columns, int rows) : columns_(columns), rows_(rows) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    // libvterm keeps the addresses of route_ and, below, events_, so the object must stay where it
    // was built for as long as vt_ lives.
    vterm_output_set_callback(vt_, OnTerminalOutput, &route_);
    VTermState* state = vterm_obtain_state(vt_);
    // Bold never brightens here: a console that used bold for bright colours must show dark.
    vterm_state_set_bold_highbright(state, 0);
    // Replaces libvterm's own first 16 colours with the VGA ones, in ANSI order: index 4 becomes
    // PC colour 1, (0, 0, AA).
    for (int i = 0; i < 16; ++i) {
        VTermColor c;
        const Rgb rgb = XtermColour(i);
        vterm_color_rgb(&c, rgb.red, rgb.green, rgb.blue);
        vterm_state_set_palette_color(state, i, &c);
    }
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_set_callbacks(screen_, &kCallbacks, &events_);
    // Without this libvterm has no second buffer and refuses the switch, and altScreenUsed would
    // stay false.
    vterm_screen_enable_altscreen(screen_, 1);
    // Comes after the callbacks are set, so that the cursor properties the reset establishes reach
    // events_.
    vterm_screen_reset(screen_, 1);
}

// The child is killed and waited for first, so that no test leaves a process or a zombie behind.
// screen_ belongs to vt_ and goes with it.
PtyScreen::~PtyScreen() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        Reap(true);
    }
    if (stdinPipe_ >= 0) close(stdinPipe_);
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
    vterm_free(vt_);
}

// Returns true only once exec has succeeded; otherwise error_ says what failed. After a successful
// fork pid_ stays set, even if exec failed, so an object can be used for one child only.
bool PtyScreen::Start(const std::string& path, std::vector<std::string> argv,
                      const StartOptions& options) {
    if (pid_ > 0) {
        error_ = "already started";
        return false;
    }
    if (argv.empty()) argv.push_back(path);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns_);
    size.ws_row = static_cast<unsigned short>(rows_);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // ReadAvailable reads until EAGAIN and would hang on a blocking master. The flag belongs to
    // the master's own description, so the child's side still blocks as a normal terminal does.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Taken before the child exists, as the reference for checking that it restores the terminal.
    tcgetattr(slave_, &settingsBefore_);
    route_ = {master_, options.answers.emulatorAnswers};
    answers_ = options.answers;
    if (!options.scrollFills) noScrollFill_ = std::make_unique<NoScrollFill>();

    int stdinFd = -1;
    if (options.stdinMode == StdinMode::Pipe) {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            error_ = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        stdinFd = fds[0];
        stdinPipe_ = fds[1];
        signal(SIGPIPE, SIG_IGN);  // a child that stops reading must not kill the test
    } else if (options.stdinMode == StdinMode::File) {
        stdinFd = open(options.stdinFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (stdinFd < 0) {
            error_ = options.stdinFile + ": " + std::strerror(errno);
            return false;
        }
    }

    // Everything the child needs is built before fork: it may only make async-signal-safe calls.
    std::vector<std::string> env = ChildEnvironment(options);
    std::vector<char*> argp, envp;
    for (auto& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const char* dir = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

    // Carries exec's outcome: both ends are close-on-exec, so a successful exec closes the child's
    // end and the read below gets 0 bytes, while a failure delivers an errno.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        if (stdinFd >= 0) close(stdinFd);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        if (stdinFd >= 0) close(stdinFd);
        return false;
    }
    if (pid_ == 0) {
        const int slave = fcntl(slave_, F_DUPFD_CLOEXEC, 10);
        const int input = stdinFd >= 0 ? fcntl(stdinFd, F_DUPFD_CLOEXEC, 10) : -1;
        const int reportFd = fcntl(report[1], F_DUPFD_CLOEXEC, 10);
        ExecChild(slave, input, reportFd, options, dir, path.c_str(), argp.data(), envp.data());
    }
    // The parent's copy of the writing end has to go before the read, or end of file would never
    // come and Start would hang.
    close(report[1]);
    if (stdinFd >= 0) close(stdinFd);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        error_ = path + ": " + std::strerror(err);
        // The child is already on its way to _exit, so the blocking wait is short.
        Reap(true);
        return false;
    }
    return true;
}

// Keys must not land inside an answer that is partly sent, where they would break its escape
// sequence. They are queued behind its last piece with the same due time; with one piece left,
// Send("a") then Send("b") yields piece, a, b. An answer not yet begun holds nothing back.
void PtyScreen::Send(std::string_view bytes) {
    size_t inFlight = 0;  // an answer's pieces not yet sent, and keys already held behind them
    while (inFlight < pending_.size() && pending_[inFlight].afterSent)
        ++inFlight;
    if (inFlight > 0) {
        pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(inFlight),
                        {pending_[inFlight - 1].dueMs, std::string(bytes), true});
        return;
    }
    while (!bytes.empty() && master_ >= 0) {
        const ssize_t n = write(master_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            ReadAvailable(10);  // the child may be blocked writing to us: drain while we wait
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

// The pipe is blocking, so a write beyond its room waits until the child reads. If the child has
// closed its end, the write fails and the rest is dropped.
void PtyScreen::SendStdin(std::string_view bytes) {
    while (!bytes.empty() && stdinPipe_ >= 0) {
        const ssize_t n = write(stdinPipe_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
        } else if (!(n < 0 && errno == EINTR)) {
            return;
        }
    }
}

// The child's copy of this end was closed at exec, so it now reads end of file. The -1 keeps the
// destructor from closing a number that may have been reused.
void PtyScreen::CloseStdin() {
    if (stdinPipe_ >= 0) close(stdinPipe_);
    stdinPipe_ = -1;
}

// The bytes at the end of text that start a UTF-8 character not yet complete.
static size_t IncompleteUtf8Tail(const std::string& text) {
    for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        // The lead byte tells the full length. For a tail of E2 94 the lead is found at back 2 and
        // needs 3, so 2 bytes are held; once 80 follows, back is 3 and nothing is.
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? back : 0;
    }
    return 0;
}

// libvterm 0.1.4 mis-decodes a UTF-8 character split across two writes when text comes before
// it in the first, and a read from the pty may end anywhere: hold such a tail back until the
// rest of the character has come.
void PtyScreen::Feed(const char* bytes, size_t length) {
    constexpr std::string_view kDa1 = "\x1b[c";
    for (size_t i = 0; i < length; ++i) {
        // The match position outlives the call, so a question split over two reads is still found.
        // After a mismatch it is enough to test for ESC, since that byte occurs only at the start
        // of the pattern.
        da1Matched_ = bytes[i] == kDa1[da1Matched_] ? da1Matched_ + 1 : (bytes[i] == '\x1b');
        if (da1Matched_ < static_cast<int>(kDa1.size())) continue;
        da1Matched_ = 0;
        ++da1Questions_;
        const std::string& answer = answers_.answerToDa1;
        // Zero or less means the answer in one piece. With 3 bytes per piece, a delay of 20 ms and
        // a gap of 10, an 8-byte answer goes out as 3, 3 and 2 bytes at 20, 30 and 40 ms.
        const size_t piece = answers_.pieceBytes > 0 ? size_t(answers_.pieceBytes) : answer.size();
        int64_t due = NowMs() + answers_.delayMs;
        // cutAt takes precedence over pieceBytes and must not exceed the answer's length, or
        // substr throws. Only the second part is marked afterSent, which is what Send looks for.
        if (answers_.cutAt >= 0) {
            const size_t cut = static_cast<size_t>(answers_.cutAt);
            pending_.push_back({due, answer.substr(0, cut), false});
            pending_.push_back({due + answers_.cutGapMs, answer.substr(cut), true});
            continue;
        }
        for (size_t at = 0; at < answer.size(); at += piece, due += answers_.pieceGapMs)
            pending_.push_back({due, answer.substr(at, piece), at > 0});
    }
    // What libvterm already has is all but the old tail, so this is computed before the append. If
    // output_ is "a" and E2, fed is 1; after 94 80 arrives, complete is 4 and the three bytes of
    // the character go out together.
    const size_t fed = output_.size() - IncompleteUtf8Tail(output_);
    output_.append(bytes, length);
    const size_t complete = output_.size() - IncompleteUtf8Tail(output_);
    if (complete <= fed) return;
    if (noScrollFill_) {
        noScrollFill_->Feed(vt_, output_.data() + fed, complete - fed);
    } else {
        vterm_input_write(vt_, output_.data() + fed, complete - fed);
    }
}

// Looks at the front alone: a piece not yet due holds back those behind it, which keeps the bytes
// in order.
void PtyScreen::SendDueAnswers() {
    const int64_t now = NowMs();
    while (!pending_.empty() && pending_.front().dueMs <= now) {
        WriteAllTo(master_, pending_.front().bytes.data(), pending_.front().bytes.size());
        pending_.erase(pending_.begin());
    }
}

// Waits up to waitMs for output and then takes all there is; true if any bytes came. A wait of 0
// just drains.
bool PtyScreen::ReadAvailable(int waitMs) {
    if (master_ < 0) return false;
    pollfd p{master_, POLLIN, 0};
    int ready;
    const int64_t end = NowMs() + waitMs;
    for (;;) {
        SendDueAnswers();
        const int64_t now = NowMs();
        int64_t timeout = end > now ? end - now : 0;
        // Wakes early for a piece that falls due during the wait: with 20 ms to go and a piece due
        // in 5, poll waits 5, the loop sends the piece and polls for the remaining 15.
        if (!pending_.empty() && pending_.front().dueMs - now < timeout) {
            timeout = pending_.front().dueMs > now ? pending_.front().dueMs - now : 0;
        }
        ready = poll(&p, 1, static_cast<int>(timeout));
        if (ready < 0 && errno == EINTR) continue;
        // A poll that timed out before the end was merely woken for an answer, so the loop goes
        // on.
        if (ready != 0 || NowMs() >= end) break;
    }
    SendDueAnswers();
    if (ready <= 0) return false;
    bool any = false;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            Feed(buffer, static_cast<size_t>(n));
            any = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EAGAIN: drained; EIO: the terminal's other side is gone
        }
    }
    return any;
}

// Any output starts the quiet period anew, so a program that never pauses for quietMs makes this
// return false. The deadline is checked between reads and may be overrun by one quiet period.
bool PtyScreen::WaitQuiet(int quietMs, int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    while (NowMs() < deadline) {
        if (!ReadAvailable(quietMs)) return true;
    }
    return false;
}

// The predicate comes before the deadline check, so the outcome of the last read still counts, and
// a timeout of 0 tests the present state once.
bool PtyScreen::WaitFor(const std::function<bool()>& predicate, int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    for (;;) {
        if (predicate()) return true;
        if (NowMs() >= deadline) return false;
        ReadAvailable(20);
    }
}

bool PtyScreen::WaitForText(std::string_view utf8, int timeoutMs) {
    return WaitFor([&] { return ScreenContains(utf8); }, timeoutMs);
}

// Records the status once. After that the system may give the pid to another process, which is why
// the senders of signals check reaped_.
void PtyScreen::Reap(bool block) {
    if (pid_ <= 0 || reaped_) return;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == pid_) {
        reaped_ = true;
        waitStatus_ = status;
    }
}

bool PtyScreen::Running() {
    Reap(false);
    return pid_ > 0 && !reaped_;
}

// Nothing is pumped here: output stays in the terminal, so a child blocked on a full one stays
// blocked, and scripted answers are not sent.
ExitStatus PtyScreen::WaitExitWithoutReading(int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    while (Running() && NowMs() < deadline)
        usleep(2000);
    ExitStatus status{};
    status.timedOut = !reaped_;
    if (reaped_) {
        status.exited = WIFEXITED(waitStatus_);
        status.code = status.exited ? WEXITSTATUS(waitStatus_) : 0;
        status.signalled = WIFSIGNALED(waitStatus_);
        status.signal = status.signalled ? WTERMSIG(waitStatus_) : 0;
    }
    return status;
}

int PtyScreen::UnreadBytes() const {
    int count = 0;
    if (master_ < 0 || ioctl(master_, FIONREAD, &count) != 0) return 0;
    return count;
}

// Through a description of its own, so that the child's keep their flags. The kernel moves
// queued output on to the master's side a moment after a write: full is when a write after a
// pause still finds no room.
int PtyScreen::FillOutputQueue() {
    // Returns how many filler bytes were queued. They stay in the terminal and show up as x's when
    // the output is next read.
    char path[64];
    if (slave_ < 0 || ttyname_r(slave_, path, sizeof path) != 0) return 0;
    const int fd = open(path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    const std::string filler(1024, 'x');
    int queued = 0;
    // Ends after three rounds in a row that wrote nothing, or after 200 rounds, about 4 seconds of
    // pauses.
    for (int fullRounds = 0, round = 0; fullRounds < 3 && round < 200; ++round) {
        int written = 0;
        // Smaller writes after large ones: room for a few bytes would let a short frame out.
        for (size_t chunk = filler.size(); chunk > 0; chunk /= 4) {
            // The sizes run 1024, 256, 64, 16, 4, 1, each repeated until refused, so that not even
            // one byte of room is left.
            for (;;) {
                const ssize_t n = write(fd, filler.data(), chunk);
                if (n <= 0) break;
                written += static_cast<int>(n);
            }
        }
        queued += written;
        fullRounds = written == 0 ? fullRounds + 1 : 0;
        usleep(20000);
    }
    close(fd);
    return queued;
}

// Keeps reading while it waits, so the child cannot get stuck on a full terminal. A timeout leaves
// the child running.
ExitStatus PtyScreen::WaitExit(int timeoutMs) {
    const int64_t deadline = NowMs() + timeoutMs;
    while (Running() && NowMs() < deadline)
        ReadAvailable(10);
    ExitStatus status{};
    if (!reaped_) {
        status.timedOut = true;
        return status;
    }
    // Output written just before the exit may still be queued; reading it now makes the screen
    // final when this returns.
    while (ReadAvailable(0)) {
    }
    status.exited = WIFEXITED(waitStatus_);
    status.code = status.exited ? WEXITSTATUS(waitStatus_) : 0;
    status.signalled = WIFSIGNALED(waitStatus_);
    status.signal = status.signalled ? WTERMSIG(waitStatus_) : 0;
    return status;
}

// Before Start this sets the size the terminal is opened with. Afterwards the kernel sends
// SIGWINCH to the foreground process group, but only if the size really changed.
void PtyScreen::Resize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    vterm_set_size(vt_, rows, columns);
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);
}

void PtyScreen::Signal(int signalNumber) {
    if (pid_ > 0 && !reaped_) kill(pid_, signalNumber);
}

// Closing the master hangs up the terminal, and the child, as session leader, gets SIGHUP. The
// screen can still be queried as last fed.
void PtyScreen::HangUp() {
    if (master_ >= 0) close(master_);
    master_ = -1;
    route_.master = -1;
}

// Writes to the child's side of the terminal, as another program sharing it would. slave_ blocks
// and reading starts only after the last write, so the text must fit in the terminal's queue.
void PtyScreen::ShellWrites(std::string_view bytes) {
    if (slave_ < 0) return;
    while (!bytes.empty()) {
        const ssize_t n = write(slave_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    WaitQuiet(50);
}

// Columns and rows count from 1; a place outside the screen gives a value-initialised cell.
Cell PtyScreen::CellAt(int column, int row) const {
    Cell cell{};
    if (column < 1 || column > columns_ || row < 1 || row > rows_) return cell;
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    // A cell never written has no character and is shown as a space. Combining characters after
    // the first are not reported.
    cell.glyph = c.chars[0] == 0 ? U' ' : c.chars[0];
    cell.width = c.width;
    cell.foreground = ToColour(screen_, c.fg, true);
    cell.background = ToColour(screen_, c.bg, false);
    cell.bold = c.attrs.bold;
    cell.blink = c.attrs.blink;
    cell.reverse = c.attrs.reverse;
    cell.underline = c.attrs.underline != 0;
    return cell;
}

std::string PtyScreen::RowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns_; ++column) {
        const Cell cell = CellAt(column, row);
        // A wide character fills two cells but is added once, so an offset in this text is not a
        // column number.
        if (cell.glyph == kWideRightHalf) continue;
        AppendUtf8(text, cell.glyph);
    }
    // Trailing blanks are cut whether painted or not, so a search for text ending in a space fails
    // at the end of a row.
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::string PtyScreen::ScreenText() const {
    std::string text;
    for (int row = 1; row <= rows_; ++row) {
        text += RowText(row);
        text += '\n';
    }
    return text;
}

// Searches row by row: text that wraps onto the next row is not found.
bool PtyScreen::ScreenContains(std::string_view utf8) const {
    for (int row = 1; row <= rows_; ++row) {
        if (RowText(row).find(utf8) != std::string::npos) return true;
    }
    return false;
}

Place PtyScreen::Cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return Place{pos.col + 1, pos.row + 1};
}

// The harness holds slave_ open itself, so the settings can still be read after the child has
// exited. Without a terminal the result is all zero.
termios PtyScreen::TerminalSettings() const {
    termios settings{};
    if (slave_ >= 0) tcgetattr(slave_, &settings);
    return settings;
}

}  // namespace e2e
