// End-to-end test harness: runs a program in a new pseudo-terminal and reads the screen back
// through libvterm, so tests see what a user's terminal would show.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

class NoScrollFill;

// Where the child's standard input comes from.
enum class StdinMode {
    Pty,     // the terminal itself (keys sent with Send)
    Pipe,    // a pipe the test writes with SendStdin and ends with CloseStdin
    File,    // a file opened read-only (stdinFile), e.g. "/dev/null"
    Closed,  // no descriptor 0 at all
};

// How the harness's terminal answers a program's questions. By default it answers none, like a
// terminal that keeps quiet: libvterm's own answers are dropped. With answerToDa1 set, the
// program's DA1 question (CSI c) gets those bytes back, as a real terminal's answers to the
// whole burst of questions before it; libvterm answers for itself with emulatorAnswers.
struct TerminalAnswers {
    std::string answerToDa1;
    int delayMs = 0;     // after the question was seen
    int pieceBytes = 0;  // > 0: sent in pieces of this many bytes, pieceGapMs apart
    int pieceGapMs = 5;
    bool emulatorAnswers = false;
    // >= 0: sent in two pieces instead, cut before byte cutAt, the second cutGapMs after.
    int cutAt = -1;
    int cutGapMs = 0;
};

struct StartOptions {
    // Set on top of the test's own environment, after TERM, COLORTERM, LANG, LC_*, ESCDELAY,
    // COLUMNS and LINES were removed from it; TERM defaults to "xterm-256color" and LC_ALL to
    // "C.UTF-8" unless given here. An empty value removes the variable.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string workingDirectory;  // empty: the test's own
    StdinMode stdinMode = StdinMode::Pty;
    std::string stdinFile;
    // The child's file-size limit in bytes (RLIMIT_FSIZE, as `ulimit -f` sets it); -1 keeps the
    // test's own. Every signal starts at its default in the child, SIGXFSZ included, as a login
    // shell starts programs (a runner may have ignored some).
    long long fileSizeLimit = -1;
    TerminalAnswers answers;
    // false: the terminal fills erased cells with the SGR background but brings the rows of its
    // scrolls in in its default background, as kitty does (tests/e2e/no_scroll_fill.h).
    bool scrollFills = true;
};

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

struct Colour {
    bool isDefault;  // the terminal's default colour: nothing explicit was sent
    int index;       // palette index when one was sent (SGR 30-37, 90-97, 38;5;n), else -1
    Rgb rgb;         // always filled: indices through the terminal's palette
};

// The glyph of the cell right of a double-width glyph.
constexpr uint32_t kWideRightHalf = 0xFFFFFFFF;

struct Cell {
    uint32_t glyph;  // Unicode code point; an erased cell reads as a space
    int width;       // 2 for the first half of a wide glyph
    Colour foreground, background;
    bool bold, blink, reverse, underline;
};

struct Place {
    int column, row;  // 1-based, like the console
};

struct ExitStatus {
    bool exited;     // ended with exit() or a return from main
    int code;        // when exited
    bool signalled;  // ended by a signal
    int signal;      // when signalled
    bool timedOut;   // still running when the wait gave up
};

// What the terminal reported besides cells, gathered by libvterm's callbacks.
struct TerminalEvents {
    bool cursorVisible = true;
    int cursorShape = 0;  // VTERM_PROP_CURSORSHAPE_*, as DECSCUSR set it
    bool cursorBlink = false;
    bool altScreenUsed = false;
    int bells = 0;
    int linesScrolledOff = 0;
};

constexpr int kDefaultTimeoutMs = 30000;  // only stops a hung test: sanitizers, loaded machines

// PC colour 0-15 that a terminal colour shows: indices 0-15 through the ANSI order, 16-255
// through the xterm palette, RGB to the nearest VGA colour; -1 for a default colour.
int PcColour(const Colour& colour);
// The VGA RGB value of PC colour 0-15.
Rgb VgaColour(int pcColour);

// The same terminal settings, as `stty -g` would print them: modes, control characters, speeds.
bool SameSettings(const termios& a, const termios& b);

// Where libvterm's own answers go: the pty's master side, or nowhere.
struct ReplyRoute {
    int master = -1;
    bool forward = false;
};

class PtyScreen {
  public:
    explicit PtyScreen(int columns = 80, int rows = 25);
    ~PtyScreen();
    PtyScreen(const PtyScreen&) = delete;
    PtyScreen& operator=(const PtyScreen&) = delete;

    // Starts path with argv (argv[0] included; empty means {path}). False, with the reason in
    // Error(), if the pty could not be made or the program could not be executed.
    bool Start(const std::string& path, std::vector<std::string> argv = {},
               const StartOptions& options = {});
    const std::string& Error() const { return error_; }
    pid_t Pid() const { return pid_; }

    // Bytes as the terminal would send them for keys ("\x1b[A" for Up). A terminal sends each
    // answer whole in its stream: keys sent while one is on its way follow its last piece.
    void Send(std::string_view bytes);
    void SendStdin(std::string_view bytes);  // StdinMode::Pipe only
    void CloseStdin();

    // Reads output until none came for quietMs; false if output kept coming until timeoutMs.
    bool WaitQuiet(int quietMs = 150, int timeoutMs = kDefaultTimeoutMs);
    // Reads output until predicate holds; false at timeoutMs.
    bool WaitFor(const std::function<bool()>& predicate, int timeoutMs = kDefaultTimeoutMs);
    bool WaitForText(std::string_view utf8, int timeoutMs = kDefaultTimeoutMs);
    // Reads output until the child has ended (and then everything it left in the pty).
    ExitStatus WaitExit(int timeoutMs = kDefaultTimeoutMs);
    bool Running();
    // Waits for the end without reading the output: a terminal that has stopped reading.
    ExitStatus WaitExitWithoutReading(int timeoutMs);
    // Output the child wrote that the terminal has not read yet.
    int UnreadBytes() const;
    // Fills the pty's output queue from the child's side, as output nobody reads leaves it: the
    // child's next write waits for room. Returns the bytes queued (0: the pty would not fill).
    int FillOutputQueue();

    void Resize(int columns, int rows);  // the pty's size (SIGWINCH reaches the child) and ours
    void Signal(int signalNumber);
    // Closes the master side: the child's terminal hangs up (SIGHUP, then EIO on it).
    void HangUp();
    // Writes to the terminal from the program's side, as the shell does once the program ended
    // (its prompt), and reads it back.
    void ShellWrites(std::string_view bytes);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    Cell CellAt(int column, int row) const;
    uint32_t GlyphAt(int column, int row) const { return CellAt(column, row).glyph; }
    int PcForegroundAt(int column, int row) const {
        return PcColour(CellAt(column, row).foreground);
    }
    int PcBackgroundAt(int column, int row) const {
        return PcColour(CellAt(column, row).background);
    }
    // The row as UTF-8 with trailing spaces removed.
    std::string RowText(int row) const;
    // Every row, one per line: for failure messages.
    std::string ScreenText() const;
    bool ScreenContains(std::string_view utf8) const;
    Place Cursor() const;
    bool CursorVisible() const { return events_.cursorVisible; }
    // The cursor's shape (1 block, 2 underline, 3 bar) and whether it blinks.
    int CursorShape() const { return events_.cursorShape; }
    bool CursorBlinks() const { return events_.cursorBlink; }
    bool AltScreenUsed() const { return events_.altScreenUsed; }
    int Bells() const { return events_.bells; }
    // Lines the terminal scrolled off its top (text written past the bottom row).
    int LinesScrolledOff() const { return events_.linesScrolledOff; }

    // The pty's settings now (as the child left them) and as they were before the child ran.
    termios TerminalSettings() const;
    const termios& SettingsBeforeStart() const { return settingsBefore_; }

    // Everything the child wrote to the terminal since the start or the last ClearOutput.
    const std::string& Output() const { return output_; }
    void ClearOutput() { output_.clear(); }

  private:
    bool ReadAvailable(int waitMs);  // true if any byte arrived
    void Feed(const char* bytes, size_t length);
    void SendDueAnswers();
    void Reap(bool block);

    int columns_, rows_;
    VTerm* vt_ = nullptr;
    VTermScreen* screen_ = nullptr;
    int master_ = -1;
    int slave_ = -1;  // kept open so the settings can be read after the child is gone
    int stdinPipe_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int waitStatus_ = 0;
    termios settingsBefore_{};
    std::string output_;
    std::string error_;
    TerminalEvents events_;
    ReplyRoute route_;
    TerminalAnswers answers_;
    std::unique_ptr<NoScrollFill> noScrollFill_;  // set: the kitty-like model
    int da1Matched_ = 0;                          // bytes of CSI c matched so far in the output
    struct PendingAnswer {
        int64_t dueMs;
        std::string bytes;
        bool afterSent;  // what comes before it is on its way: keys sent now wait for it
    };
    std::vector<PendingAnswer> pending_;
    int da1Questions_ = 0;

  public:
    // How many times the program asked DA1.
    int Da1Questions() const { return da1Questions_; }
};

}  // namespace e2e
