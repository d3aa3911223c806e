// The console device for a real terminal: keys from standard input through the key decoder,
// frames of display memory to standard output through the renderer, break from Ctrl-\ and
// signals, and the terminal put back on every way out. All state is static: no heap after start.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <span>

#include "console/device.h"
#include "console/terminal/dialects.h"
#include "console/terminal/input/key_decoder.h"
#include "console/terminal/input/key_queue.h"
#include "console/terminal/input/terminal_probe.h"
#include "console/terminal/io/clock.h"
#include "console/terminal/io/terminal_output.h"
#include "console/terminal/link/call_log.h"
#include "console/terminal/link/telnet.h"
#include "console/terminal/link/terminal_link.h"
#include "console/terminal/output_dialect.h"
#include "console/terminal/render/frame_queue.h"
#include "console/terminal/render/renderer.h"
#include "console/terminal/tty/terminal_modes.h"
#include "console/terminal/tty/terminal_signals.h"

namespace console {
namespace {

// Input is read in blocks this large into a buffer of the same size, where it waits for room in
// the key queue: a flood of typed keys costs few reads and few frames, and none is lost.
constexpr int kInputBlock = 4096;
// The most key bytes one input byte can settle (an Alt-P given up as an answer, then a NUL).
constexpr int kKeyBytesPerInputByteMax = 4;
constexpr int kMaxSilenceMs = 1000;  // more than any Esc delay: longer waits say nothing new
// After a break, a terminal that does not read gets this long for the last frame, so the program
// still ends within a second (the restore has its own bound).
constexpr int kBreakWriteWaitMs = 250;
// The first screen waits this long at most for the start-up answers, so that it is painted once,
// in the colours they give: local terminals answer within a millisecond. One that answers later
// gets the first screen in the colours its name suggests, and a repaint when the answers come.
constexpr int kFirstPaintWaitMs = 50;
// A telnet caller answers the options within a round trip; one that answers nothing (a raw TCP
// client) gets the first frame after this long, one that agreed to tell its size or type but
// has not yet (a slow link) after the longer wait.
constexpr int kTelnetAnswerWaitMs = 1000;
constexpr int kTelnetAgreedWaitMs = 3000;
constexpr std::string_view kTimeUpLine = "Your time on the board has run out.";
constexpr std::string_view kIdleLine = "No key was pressed for too long.";
// A limit ends the program as a break does, with a break's exit code.
constexpr int kLimitExitCode = 255;
// While frames wait for a slow link, the kernel's queue is looked at this often.
constexpr int kPaceStepMs = 20;

// The start-up questions: what the names suggested, what the terminal answered, and how long
// the answers are awaited.
struct StartupProbe {
    TerminalCapabilities guessed;  // from the names, before the terminal answered
    FeatureOverride userFeatures;  // QAX_TERMINAL_FEATURES, over the names and the answers
    bool pending;                  // asked, and neither DA1's answer nor the deadline came yet
    long deadlineMs;
    long answersDueUntilMs;  // a bare introducer may begin an answer until then (or DA1's answer)
    input::TerminalReplies replies;
    long firstPaintDeadlineMs;
};

// The caller's side of the session: the bytes read and the keys decoded from them, the link's
// timing, and what ends the call.
struct CallerSession {
    input::KeyDecoder decoder;
    input::KeyQueue keys;  // decoded, not yet read by the program
    // Bytes read and not yet decoded. Until the dialect is known (a telnet caller's type) they
    // all wait here, so that keys typed with the type are decoded as the caller's terminal
    // sends them.
    uint8_t held[kInputBlock];
    // The held byte is a telnet caller's bare CR (CR NUL): once decoded, its line has ended.
    bool crAlone[kInputBlock];
    int heldStart, heldEnd;
    bool decoding;
    bool escDelayGiven;  // ESCDELAY set it; the link does not
    int roundTripMs;     // the smallest of the telnet answers' round trips; -1 before
    // What a telnet caller told of itself: its size (0 before), its type ("" before), and
    // whether it agreed to tell either.
    int callerColumns, callerRows;
    char callerType[link::kTerminalTypeMax + 1];
    bool callerWillTell;
    long lastKeyMs;  // when the caller last typed
    bool inputEnded;
    bool breakRequested;
    bool callerGone;             // the network caller hung up while we wrote
    link::CallEnd limitReached;  // kIdle or kMinutes once a limit ended the call
};

// The output the device drives: the dialect and the renderer's frames for a terminal of this
// size, and what is queued for a slow link.
struct FrameOutput {
    DialectChoice dialect;
    render::Renderer renderer;
    render::Frame frame;
    int columns, rows;
    bool beepPending;
    bool stalled;  // a bounded write on the way out found no room: nothing more is sent
    bool painted;  // the first frame went out
    // A caller's link (socket or serial line) has at most about a second of bytes on the way
    // (link_pace.h); the rest waits in the queue. false: the terminal takes frames as they come.
    bool paced;
    bool overtaken;  // a key came while more than the kernel's share was still to be sent
    uint8_t queuedCells[kScreenBytes];  // the display memory the queued frame shows
    int queuedCursorColumn, queuedCursorRow;
};

// How each starts, before DeviceStart looks at the link and the terminal.
StartupProbe probe = {.guessed = {},
                      .userFeatures = {},
                      .pending = false,
                      .deadlineMs = 0,
                      .answersDueUntilMs = 0,
                      .replies = input::kNoReplies,
                      .firstPaintDeadlineMs = 0};
CallerSession session = {.decoder = {},
                         .keys = {},
                         .held = {},
                         .crAlone = {},
                         .heldStart = 0,
                         .heldEnd = 0,
                         .decoding = false,
                         .escDelayGiven = false,
                         .roundTripMs = -1,
                         .callerColumns = 0,
                         .callerRows = 0,
                         .callerType = {},
                         .callerWillTell = false,
                         .lastKeyMs = 0,
                         .inputEnded = false,
                         .breakRequested = false,
                         .callerGone = false,
                         .limitReached = link::CallEnd::kNormal};
FrameOutput output = {.dialect = {},
                      .renderer = {},
                      .frame = {},
                      .columns = 0,
                      .rows = 0,
                      .beepPending = false,
                      .stalled = false,
                      .painted = false,
                      .paced = false,
                      .overtaken = false,
                      .queuedCells = {},
                      .queuedCursorColumn = 0,
                      .queuedCursorRow = 0};
render::FrameQueue frameQueue;

// A closed standard stream would hand its number to the next file the program opens, and our
// frames, key reads or a library's error message would land in that file: give it /dev/null.
void KeepStandardStreamsOpen() {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

// The size of the terminal the frames go to; output to a file or pipe is taken as 80x25, a
// telnet caller's as its NAWS says (80x25 until it does).
void ReadSize() {
    winsize size{};
    if (!link::LinkIsTerminal()) {
        const bool told = session.callerColumns > 0 && session.callerRows > 0;
        size.ws_col = static_cast<unsigned short>(told ? session.callerColumns : kColumns);
        size.ws_row = static_cast<unsigned short>(told ? session.callerRows : kRows);
    } else if (ioctl(link::LinkOutputFd(), TIOCGWINSZ, &size) != 0) {
        size.ws_col = kColumns;
        size.ws_row = kRows;
    }
    output.columns = size.ws_col;
    output.rows = size.ws_row;
}

bool BreakSeen();
void WaitForInput(int timeoutMs);

// The screen changed behind our back (a resize, a frame cut off): the next frame repaints it,
// even where the display memory is what was last queued.
void ForgetShownScreen() {
    render::ForgetQueuedScreen(frameQueue, output.renderer);
    output.queuedCursorColumn = -1;
}

int HeldRoom() {
    if (session.heldStart == session.heldEnd) session.heldStart = session.heldEnd = 0;
    return kInputBlock - session.heldEnd;
}

// Until the dialect is known the input is read even with the held buffer full: the terminal
// type that decides it may wait behind the keys typed ahead (the keys past the buffer are lost).
bool InputWatched() {
    return !session.inputEnded &&
           (HeldRoom() > 0 || (!session.decoding && link::LinkSpeaksTelnet()));
}

// While a write waits for room, keys are read too (as far as the held buffer has room), so that
// the break key typed into a terminal that stopped reading is seen.
int KeyWatchFd() {
    return InputWatched() ? link::LinkInputFd() : -1;
}

// Sends bytes to the terminal as they are. A break (a signal, or the break key read meanwhile)
// abandons them at once; after a break the wait for room is bounded, and a frame not sent in that
// time is given up (false): the terminal has stopped reading, and no later frame is tried.
bool WriteRaw(const char* bytes, int length) {
    if (output.stalled) return false;
    int sent = 0;
    while (sent < length) {
        const bool ending = BreakSeen();
        const io::WakeFds wake =
            ending ? io::kNoWake : io::WakeFds{tty::SignalPipeFd(), KeyWatchFd()};
        const io::Written w =
            io::WriteOutput(bytes + sent, length - sent, ending ? kBreakWriteWaitMs : -1, wake);
        sent += w.count;
        if (w.status == io::WriteStatus::kDone) return true;
        if (w.status == io::WriteStatus::kWoken) {
            WaitForInput(0);             // drains the signal pipe and reads the keys that woke it
            if (!BreakSeen()) continue;  // a resize, a continue or a key: keep writing
        }
        if (w.status == io::WriteStatus::kTimedOut) output.stalled = true;
        if (w.status == io::WriteStatus::kWoken || w.status == io::WriteStatus::kTimedOut) {
            io::MarkOutputCut();
            ForgetShownScreen();
        }
        if (w.status == io::WriteStatus::kGone && link::LinkIsCaller()) {
            session.callerGone = true;  // EPIPE, ECONNRESET: the caller hung up
        }
        return false;
    }
    return true;
}

// Sends bytes to the terminal, as telnet data where the link speaks it; false when they were
// abandoned.
bool WriteToTerminal(const char* bytes, int length) {
    if (!link::LinkSpeaksTelnet()) return WriteRaw(bytes, length);
    char encoded[4096];
    int taken = 0;
    while (taken < length) {
        int used = 0;
        taken += link::EncodeTelnet(link::LinkTelnet(), bytes + taken, length - taken, encoded,
                                    static_cast<int>(sizeof encoded), used);
        if (!WriteRaw(encoded, used)) return false;
    }
    return true;
}

void FollowLinkWithEscDelay();

// Typed bytes came (not telnet commands: a client's IAC NOP keepalive is no key): the idle limit
// counts from now, and a frame still seconds from the caller has been overtaken.
void NoteKeysCame() {
    session.lastKeyMs = io::NowMs();
    if (output.paced && render::QueuedBytes(frameQueue) > io::PacedShare()) {
        output.overtaken = true;
    }
}

// The commands telnet called for, as they are (they are no data), once a read's bytes are in.
void SendTelnetReply(std::span<const uint8_t> commands) {
    if (commands.empty()) return;
    link::NoteRepliesSent(link::LinkTelnet(), io::NowMs());
    WriteRaw(reinterpret_cast<const char*>(commands.data()), static_cast<int>(commands.size()));
}

// Telnet's data, held for the decoder (never longer than the read's bytes).
void HoldTelnetData(std::span<const uint8_t> data) {
    for (uint8_t b : data) {
        if (session.heldEnd < kInputBlock) {
            session.crAlone[session.heldEnd] = false;
            session.held[session.heldEnd++] = b;
        }
        // Before the dialect is known nothing is decoded, but the break key means the same in
        // every one: it must not wait for the negotiation to end.
        if (!session.decoding && b == input::kBreakByte) session.breakRequested = true;
    }
}

// The CR telnet gave last stood alone: the decoder hears of it right after decoding that CR,
// which may still be held, so that an LF behind it is a key of its own.
void MarkBareCr() {
    if (session.heldStart == session.heldEnd) {
        input::EndLineAtCr(session.decoder);  // decoded already
    } else if (session.held[session.heldEnd - 1] == '\r') {
        session.crAlone[session.heldEnd - 1] = true;
    }
}

// A read's bytes: through telnet where the link speaks it, its events taken in order: data held
// for the decoder, a break, the caller's size (repainted when new) and type, the round trip of
// our requests, and the commands to send back, gathered to go out after the read.
void TakeRead(const uint8_t* bytes, int length) {
    if (!link::LinkSpeaksTelnet()) {
        NoteKeysCame();
        std::memcpy(session.held + session.heldEnd, bytes, static_cast<size_t>(length));
        session.heldEnd += length;
        return;
    }
    bool resized = false, data = false;
    link::TelnetReply reply;
    reply.length = 0;
    link::TelnetInput in{bytes, length, 0, io::NowMs()};
    for (link::TelnetEvent e; link::NextTelnetEvent(link::LinkTelnet(), in, e);) {
        switch (e.kind) {
            case link::TelnetEventKind::kData:
                HoldTelnetData(e.bytes);
                data = true;
                break;
            case link::TelnetEventKind::kSend:
                link::GatherReply(reply, e.bytes);
                break;
            case link::TelnetEventKind::kBareCr:
                MarkBareCr();
                break;
            case link::TelnetEventKind::kBreak:
                session.breakRequested = true;
                break;
            case link::TelnetEventKind::kWindowSize:
                resized = e.columns != session.callerColumns || e.rows != session.callerRows;
                session.callerColumns = e.columns;
                session.callerRows = e.rows;
                break;
            case link::TelnetEventKind::kTerminalType:  // read when the dialect is chosen
                std::memcpy(session.callerType, e.bytes.data(), e.bytes.size());
                session.callerType[e.bytes.size()] = '\0';
                break;
            case link::TelnetEventKind::kAnswer:
                if (e.agreed && (e.option == link::kOptionTtype || e.option == link::kOptionNaws))
                    session.callerWillTell = true;
                break;
        }
        if (e.roundTripMs >= 0) {
            session.roundTripMs = e.roundTripMs;
            FollowLinkWithEscDelay();
        }
    }
    if (data) NoteKeysCame();  // not for commands: a client's IAC NOP keepalive is no key
    SendTelnetReply({reply.bytes, static_cast<size_t>(reply.length)});
    if (resized) {
        ReadSize();
        ForgetShownScreen();
    }
}

void AwaitAnswersForFirstPaint();

// What the kernel's queue has room for goes out of the frame queue.
void SendQueued() {
    while (render::QueuedBytes(frameQueue) > 0 && !output.stalled) {
        const int room = io::PacedRoom();
        if (room <= 0) return;
        const char* bytes = nullptr;
        const int count = render::BytesToSend(frameQueue, output.renderer, room, bytes);
        if (!WriteToTerminal(bytes, count)) {
            render::DropQueued(frameQueue, output.renderer);
            break;
        }
        render::TakeSent(frameQueue, count);
    }
    if (render::QueuedBytes(frameQueue) == 0) output.overtaken = false;
}

// How long until the kernel's queue is looked at again; -1 when nothing waits for it.
int QueueWaitMs() {
    return render::QueuedBytes(frameQueue) > 0 && !output.stalled ? kPaceStepMs : -1;
}

bool SameAsQueued() {
    return render::QueuedBytes(frameQueue) > 0 && !output.beepPending &&
           output.queuedCursorColumn == Console.cursorColumn &&
           output.queuedCursorRow == Console.cursorRow &&
           std::memcmp(output.queuedCells, Console.displayMemory, kScreenBytes) == 0;
}

void QueueDisplayMemory() {
    if (SameAsQueued()) return;  // the queued frame shows it already
    render::QueueFrame(frameQueue, output.renderer, Console.displayMemory, Console.cursorColumn,
                       Console.cursorRow, output.columns, output.rows, output.beepPending,
                       output.frame);
    std::memcpy(output.queuedCells, Console.displayMemory, kScreenBytes);
    output.queuedCursorColumn = Console.cursorColumn;
    output.queuedCursorRow = Console.cursorRow;
}

void SendFrame() {
    if (!output.painted) AwaitAnswersForFirstPaint();
    output.painted = true;
    if (tty::TakeResize()) {
        ReadSize();
        ForgetShownScreen();
    }
    if (output.paced) {
        QueueDisplayMemory();
        output.beepPending = false;
        if (render::QueuedBytes(frameQueue) > 0) tty::MarkOutputChanged();
        SendQueued();
        return;
    }
    render::BuildFrame(output.renderer, Console.displayMemory, Console.cursorColumn,
                       Console.cursorRow, output.columns, output.rows, output.beepPending,
                       output.frame);
    output.beepPending = false;
    if (output.frame.length == 0) return;
    tty::MarkOutputChanged();
    WriteToTerminal(output.frame.bytes, output.frame.length);
}

void TakeDecoded(const input::DecodeEvent& e);

// A finished answer to the start-up questions; once DA1's has come, no more are awaited.
void TakeAnswer(const input::FramedAnswer& answer) {
    input::RecordAnswer(probe.replies, answer);
    if (probe.replies.deviceAttributes > 0)
        TakeDecoded(input::StopExpectingAnswers(session.decoder));
}

// What the decoder made of a byte or a silence: keys wait in the queue for the program, answers
// go to the probe, and the break key ends the program.
void TakeDecoded(const input::DecodeEvent& e) {
    input::QueueKeys(session.keys, e);
    if (e.kind == input::DecodeEventKind::kAnswer) TakeAnswer(e.answer);
    if (e.kind == input::DecodeEventKind::kBreak) session.breakRequested = true;
}

// Decodes the held bytes while the key queue has room for what each may give, so that piped or
// pasted keys are never dropped: the rest waits here, and then in the kernel's buffer. The keys
// go to the key queue; answers go to the probe, and the break key ends the program.
void DecodeHeld() {
    if (!session.decoding) return;
    while (session.heldStart < session.heldEnd &&
           input::KeyQueueRoom(session.keys) >= kKeyBytesPerInputByteMax) {
        const int at = session.heldStart++;
        TakeDecoded(input::DecodeByte(session.decoder, session.held[at]));
        if (session.crAlone[at]) input::EndLineAtCr(session.decoder);
    }
}

// Reads what the input has, as far as the held buffer has room, and decodes what the key queue
// has room for; false when nothing could be read.
bool ReadInput() {
    static uint8_t block[kInputBlock];  // read here: a buffer of known size keeps read() checked
    const int room = HeldRoom();
    if (room == 0 && !InputWatched()) {
        DecodeHeld();
        return false;
    }
    if (session.heldStart > 0) {
        std::memmove(session.held, session.held + session.heldStart,
                     static_cast<size_t>(session.heldEnd - session.heldStart));
        std::memmove(session.crAlone, session.crAlone + session.heldStart,
                     static_cast<size_t>(session.heldEnd - session.heldStart) * sizeof(bool));
        session.heldEnd -= session.heldStart;
        session.heldStart = 0;
    }
    const int free = HeldRoom();  // a full buffer still reads the commands among the keys
    const ssize_t n =
        read(link::LinkInputFd(), block, static_cast<size_t>(free > 0 ? free : kInputBlock));
    if (n > 0) {
        TakeRead(block, static_cast<int>(n));
        DecodeHeld();
        return true;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    // End of a pipe or file, EIO from a terminal that hung up, a caller's socket closed or reset:
    // the keys have run out (those held are still decoded first). A caller who shut down its
    // side has hung up, however the output is doing.
    session.inputEnded = true;
    if (link::LinkIsCaller()) session.callerGone = true;
    DecodeHeld();
    if (session.heldStart == session.heldEnd) TakeDecoded(input::DecodeEndOfInput(session.decoder));
    return false;
}

// The input has ended and every held byte is decoded.
bool InputUsedUp() {
    if (!session.inputEnded) return false;
    DecodeHeld();
    if (session.heldStart != session.heldEnd) return false;
    TakeDecoded(input::DecodeEndOfInput(session.decoder));
    return true;
}

// Waits for key bytes, a signal, or the moment an open Esc is settled; timeoutMs -1: no limit.
void WaitForInput(int timeoutMs) {
    // With the held buffer full the input is not looked at (it would wake every poll at once).
    const int inputFd = InputWatched() ? link::LinkInputFd() : -1;
    pollfd fds[2] = {{inputFd, POLLIN, 0}, {tty::SignalPipeFd(), POLLIN, 0}};
    const long start = io::NowMs();
    const int ready = poll(fds, 2, timeoutMs);
    // The wait was silence, however it ended; the decoder hears of it before the new bytes, and
    // only when it has had every byte before the silence.
    const long waited = io::NowMs() - start;
    int silence = waited > kMaxSilenceMs ? kMaxSilenceMs : static_cast<int>(waited);
    if (ready == 0 && timeoutMs > silence) silence = timeoutMs;
    if (silence > 0 && session.decoding && session.heldStart == session.heldEnd) {
        TakeDecoded(input::DecodeSilence(session.decoder, silence));
    }
    if (ready <= 0) return;
    if (fds[1].revents & POLLIN) tty::DrainSignalPipe();
    if (fds[0].revents & POLLNVAL) {
        session.inputEnded = true;  // InputUsedUp settles what is open once the held bytes are in
    } else if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        ReadInput();
    }
}

// On a link a key's bytes may come as far apart as the link's jitter: the Esc wait follows the
// round trip the caller's answers showed, and on a serial line the time a byte takes.
void FollowLinkWithEscDelay() {
    if (session.escDelayGiven) return;
    if (link::LinkSpeaksTelnet()) {
        session.decoder.escDelayMs = input::EscDelayForRoundTrip(session.roundTripMs);
    } else if (link::LinkIsTerminal() && !link::LinkIsStandardStreams()) {
        session.decoder.escDelayMs = input::EscDelayForBaud(link::LinkBitsPerSecond());
    }
}

// Keys and the terminal's answers must come from the terminal the questions went to.
bool InputAndOutputAreOneTerminal() {
    struct stat in {
    }, out{};
    return link::LinkIsStandardStreams() && isatty(STDOUT_FILENO) &&
           fstat(STDIN_FILENO, &in) == 0 && fstat(STDOUT_FILENO, &out) == 0 &&
           S_ISCHR(in.st_mode) && in.st_rdev == out.st_rdev;
}

// Asks once; the answers come in with the keys, and the first frame waits for them a little
// (AwaitAnswersForFirstPaint). A telnet caller's terminal is asked as a local one is (its
// answers come back on the socket like keys), the waits longer by the link's round trip. Where
// the locale says nothing of the character set, the terminal is asked that too.
void StartProbe(bool localeSilent) {
    const int waitMs = input::ProbeWaitFromText(std::getenv("QAX_PROBE_MS"));
    const bool telnet = link::LinkSpeaksTelnet();
    if (waitMs == 0 || !(telnet || InputAndOutputAreOneTerminal())) return;
    // xterm's questions would show as junk on a terminal of the PC's kind.
    if (!DialectOf(output.dialect.dialect).canBeProbed) return;
    const input::ProbeBurst& burst =
        localeSilent && !telnet ? input::kProbeBurstWithGlyph : input::kProbeBurst;
    tty::MarkOutputChanged();
    WriteToTerminal(burst.bytes, burst.length);
    const int trip = telnet && session.roundTripMs > 0
                         ? (session.roundTripMs < input::kMaxProbeWaitMs ? session.roundTripMs
                                                                         : input::kMaxProbeWaitMs)
                         : 0;
    probe.pending = true;
    probe.deadlineMs = io::NowMs() + waitMs + trip;
    session.decoder.answersExpected = true;
    // A local terminal's answer may be cut by a pause (over ssh); a telnet caller's comes within
    // the round trip, and a bare Esc typed after the wait is the caller's key again.
    probe.answersDueUntilMs = telnet ? probe.deadlineMs : io::NowMs() + input::kReplyPauseMaxMs;
    probe.firstPaintDeadlineMs =
        io::NowMs() + (waitMs < kFirstPaintWaitMs ? waitMs : kFirstPaintWaitMs) + trip;
}

// The terminal said its cursor shape: that one goes back on every way out, and the PC's blinking
// underline is set now (and again with every full repaint).
void SetCursorShape() {
    const std::string_view shape = ModeOn(output.dialect.dialect, Mode::kCursorShape);
    if (shape.empty()) return;
    tty::GiveBackCursorShape(probe.replies.cursorShape);
    tty::MarkOutputChanged();
    WriteToTerminal(shape.data(), static_cast<int>(shape.size()));
}

// DA1's answer settles the probe with what came before it; the deadline settles it with the
// names' guesses. Answers after that are still dropped by the decoder, never used.
void SettleProbe() {
    if (session.decoder.answersExpected && io::NowMs() >= probe.answersDueUntilMs) {
        TakeDecoded(input::StopExpectingAnswers(session.decoder));
    }
    if (!probe.pending) return;
    if (probe.replies.deviceAttributes > 0) {
        probe.pending = false;
        const TerminalCapabilities answered = WithOverride(
            input::CapabilitiesFromAnswers(probe.guessed, probe.replies), probe.userFeatures);
        render::ChangeCapabilities(output.renderer, answered);
        render::ChangeCapabilities(frameQueue.atBoundary, answered);
        if (answered.cursorShape) SetCursorShape();
    } else if (io::NowMs() >= probe.deadlineMs) {
        probe.pending = false;
    }
}

// The shorter of two waits, -1 meaning none.
int ShorterWait(int a, int b) {
    if (a < 0) return b;
    if (b < 0) return a;
    return a < b ? a : b;
}

// Keys that come meanwhile wait in the key queue; a break ends the wait.
void AwaitAnswersForFirstPaint() {
    while (probe.pending && !InputUsedUp() && !BreakSeen()) {
        const long left = probe.firstPaintDeadlineMs - io::NowMs();
        if (left <= 0) return;
        WaitForInput(ShorterWait(static_cast<int>(left), input::DecoderWaitMs(session.decoder)));
        SettleProbe();
    }
}

int MsUntil(long momentMs) {
    const long left = momentMs - io::NowMs();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Until the probe is settled; and while a sequence is open, until the answers are no longer
// awaited, when a bare introducer is settled by the Esc delay again.
int ProbeWaitLeft() {
    const bool open =
        session.decoder.answersExpected && session.decoder.mode != input::DecoderMode::kGround;
    const int answers = open ? MsUntil(probe.answersDueUntilMs) : -1;
    return ShorterWait(probe.pending ? MsUntil(probe.deadlineMs) : -1, answers);
}

// An answer still on its way when the program ends would reach the shell as typed text: read
// it first, within the same bounds. The keys typed meanwhile are no one's now: dropped, so that
// the held bytes behind them are decoded.
void FinishProbe() {
    for (;;) {
        input::DropKeys(session.keys);
        DecodeHeld();
        const bool answerOpen = input::AnswerOpen(session.decoder);
        if (!(probe.pending || answerOpen) || InputUsedUp()) return;
        WaitForInput(
            ShorterWait(ProbeWaitLeft(), answerOpen ? input::DecoderWaitMs(session.decoder) : -1));
        SettleProbe();
    }
}

bool BreakSeen() {
    if (tty::BreakSignalled() || session.callerGone) session.breakRequested = true;
    return session.breakRequested;
}

void OnTerminate() {
    tty::LeaveTerminal();
    std::abort();
}

}  // namespace

namespace {

// A telnet caller is asked for its options at once and its answers awaited (bounded): the
// terminal type it reports decides the dialect of the very first frame. Keys typed meanwhile
// are kept.
void NegotiateTelnet() {
    if (!link::LinkNegotiates()) return;
    SendTelnetReply(link::AskForOptions(link::LinkTelnet()));
    const long start = io::NowMs();
    while (!link::TelnetSettled(link::LinkTelnet()) && !session.inputEnded && !BreakSeen()) {
        const long left = start +
                          (session.callerWillTell ? kTelnetAgreedWaitMs : kTelnetAnswerWaitMs) -
                          io::NowMs();
        if (left <= 0) break;
        WaitForInput(static_cast<int>(left));
    }
}

// What the frames are made for, from the door, the caller, TERM and the locale; and the
// capabilities that go with it.
void ChooseCapabilities() {
    const char* codeset = nl_langinfo(CODESET);
    const char* term = std::getenv("TERM");
    const bool asked = link::LinkNegotiates();
    output.dialect =
        ChooseDialect(DialectClues{std::getenv("QAX_DIALECT"), link::LinkDoorEmulation(),
                                   asked ? session.callerType : nullptr, term, codeset});
    // A telnet caller's locale is not ours: today's terminals that call in speak UTF-8.
    const TerminalCapabilities named =
        asked ? CapabilitiesFor(output.dialect, session.callerType, nullptr, true)
              : CapabilitiesFor(output.dialect, term, std::getenv("COLORTERM"),
                                std::strcmp(codeset, "UTF-8") == 0);
    probe.userFeatures = FeatureOverrideFromText(std::getenv("QAX_TERMINAL_FEATURES"));
    probe.guessed = WithOverride(named, probe.userFeatures);
    render::StartRenderer(output.renderer, probe.guessed);
    session.decoder.cp437Input = DialectOf(output.dialect.dialect).codePage437;
    tty::UseRestoreFor(output.dialect.dialect);
    session.decoding = true;  // the keys typed ahead, as this terminal sends them
    DecodeHeld();
}

// How long until the door's minutes run out; -1 without a limit.
int TimeLeftMs() {
    const long deadline = link::LinkDeadlineMs();
    if (deadline < 0) return -1;
    const long left = deadline - io::NowMs();
    return left <= 0 ? 0 : (left > kMaxSilenceMs ? kMaxSilenceMs : static_cast<int>(left));
}

// A limit has ended the call: its line goes on a row of its own at the screen's foot, the screen
// scrolled up for it as the PC's did, in the PC's plain grey on black; then the program ends as on
// break, without the "^C" a break key writes: the caller typed none.
[[noreturn]] void EndForLimit(std::string_view line, link::CallEnd why) {
    SetTextWindow(1, 1, kColumns, kRows);
    SetForeground(7);
    SetBackground(0);
    MoveCursor(1, kRows);
    WriteText("\r\n");
    WriteText(line);
    DeviceDropPendingKeys();
    // Only now: the writes above look for a break, and would end on this one with its "^C".
    session.limitReached = why;
    session.breakRequested = true;
    EndProgram(kLimitExitCode);
}

// The caller's minutes have run out.
[[noreturn]] void EndForTime() {
    EndForLimit(kTimeUpLine, link::CallEnd::kMinutes);
}

// How long until the caller has typed nothing for the idle limit; -1 without a limit.
int IdleLeftMs() {
    const long limit = link::LinkIdleLimitMs();
    if (limit < 0) return -1;
    const long left = session.lastKeyMs + limit - io::NowMs();
    return left <= 0 ? 0 : (left > kMaxSilenceMs ? kMaxSilenceMs : static_cast<int>(left));
}

// As the minutes' end, for a caller who has stopped typing.
[[noreturn]] void EndForIdle() {
    EndForLimit(kIdleLine, link::CallEnd::kIdle);
}

// A caller's link is paced at its speed, or at the one learnt where nobody told it.
void ChooseQueueLimit() {
    if (link::LinkIsStandardStreams() || io::QueuedOutputBytes() < 0) return;
    output.paced = true;
    io::StartPacing(link::LinkBitsPerSecond());
}

}  // namespace

void DeviceStart() {
    KeepStandardStreamsOpen();
    const char* locale = std::setlocale(LC_CTYPE, "");
    // LANG unset, C or POSIX: the locale says nothing of what the terminal shows.
    const bool localeSilent =
        locale == nullptr || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0;
    link::OpenLink();
    link::LogCallStart();
    const char* escDelay = std::getenv("ESCDELAY");
    input::StartDecoder(session.decoder, input::EscDelayFromText(escDelay));
    session.decoder.crLfSpansPauses = link::LinkSpeaksTelnet();
    session.escDelayGiven = input::EscDelayGiven(escDelay);
    FollowLinkWithEscDelay();
    tzset();  // localtime_r needs the zone; load it now rather than at the first date
    io::OpenOutput(link::LinkOutputFd());
    ChooseQueueLimit();
    session.lastKeyMs = io::NowMs();
    tty::InstallSignalHandlers();
    std::set_terminate(OnTerminate);
    // No termios on a socket: a telnet caller's terminal is the caller's business.
    session.decoder.lineFeedIsEnter =
        !(link::LinkIsTerminal() && tty::EnterRawMode(link::LinkInputFd()));
    NegotiateTelnet();
    ChooseCapabilities();
    ReadSize();
    // Raw first: answers must not echo.
    if (!session.decoder.lineFeedIsEnter || link::LinkSpeaksTelnet()) StartProbe(localeSilent);
}

// The PC noticed Ctrl-Break at screen writes too, so look at the keyboard without waiting. A
// signal held meanwhile counts as a break: released, one that ends the program otherwise does.
bool DeviceBreakRequested() {
    if (tty::EndingSignalHeld()) session.breakRequested = true;
    if (BreakSeen()) return true;
    // Bytes still held wait for room in the key queue; a break key among or after them shows
    // only once they are decoded, so there is no need to look at the input again meanwhile.
    DecodeHeld();
    if (session.heldStart != session.heldEnd) return BreakSeen();
    pollfd input{link::LinkInputFd(), POLLIN, 0};
    if (!session.inputEnded && poll(&input, 1, 0) > 0 && (input.revents & POLLIN)) ReadInput();
    return BreakSeen();
}

int DeviceReadKeyByte() {
    for (;;) {
        SettleProbe();  // the answer wait's end may settle an open Esc into a key
        if (BreakSeen()) return kBreakOrEnd;
        if (TimeLeftMs() == 0) EndForTime();
        if (IdleLeftMs() == 0) EndForIdle();
        const int key = input::TakeKeyByte(session.keys);
        if (key >= 0) return key;
        DecodeHeld();
        if (input::HasKeyByte(session.keys)) continue;
        if (InputUsedUp()) {
            if (input::HasKeyByte(session.keys)) continue;  // the end settled an open Esc
            session.breakRequested = true;  // the end of piped keys ends the program as a break
            return kBreakOrEnd;
        }
        SendFrame();                // the program is about to wait: show it what it drew
        if (BreakSeen()) continue;  // it came while the frame waited for room
        const int limits = ShorterWait(TimeLeftMs(), IdleLeftMs());
        WaitForInput(
            ShorterWait(ShorterWait(input::DecoderWaitMs(session.decoder), ProbeWaitLeft()),
                        ShorterWait(limits, QueueWaitMs())));
    }
}

void DeviceDropPendingKeys() {
    input::DropKeys(session.keys);
    if (isatty(link::LinkInputFd())) tcflush(link::LinkInputFd(), TCIFLUSH);
}

void DeviceBeep() {
    output.beepPending = true;
}

CalendarDate DeviceCalendarDate() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    return CalendarDate{static_cast<uint16_t>(local.tm_year + 1900),
                        static_cast<uint16_t>(local.tm_mon + 1),
                        static_cast<uint16_t>(local.tm_mday)};
}

// The last frame through the queue: all of it, unless a break came (then what the kernel has
// room for now), the caller hung up, stopped reading or typing for the idle limit. Frames a key
// overtook are not finished: the caller did not wait for them.
void SendLastFrame() {
    if (output.overtaken) {
        render::DropBegunFrame(frameQueue, output.renderer);
        io::MarkOutputCut();
    }
    SendFrame();
    while (render::QueuedBytes(frameQueue) > 0 && !BreakSeen() && !output.stalled &&
           !session.inputEnded && IdleLeftMs() != 0) {
        WaitForInput(ShorterWait(QueueWaitMs(), IdleLeftMs()));
        SendQueued();
    }
    if (render::DropQueued(frameQueue, output.renderer)) io::MarkOutputCut();
}

// How the call ended, for its log line: from the last thing that ended it.
link::CallEnd HowCallEnded(int exitCode) {
    if (exitCode == 0)
        return NotedForCall().leftByEsc ? link::CallEnd::kEsc : link::CallEnd::kNormal;
    if (!session.breakRequested) return link::CallEnd::kNormal;  // a run-time error's number
    if (session.limitReached != link::CallEnd::kNormal) return session.limitReached;
    if (session.callerGone) return link::CallEnd::kHangUp;
    if (session.inputEnded && !tty::BreakSignalled()) return link::CallEnd::kInputEnded;
    return link::CallEnd::kBreak;
}

void DeviceEndProgram(int exitCode) {
    if (output.paced) {
        SendLastFrame();
    } else {
        SendFrame();
        FinishProbe();
        SendFrame();  // in the colours the answers chose, if they came only now
    }
    tty::LeaveTerminal();
    const CallNotes& notes = NotedForCall();
    link::LogCallEnd(
        HowCallEnded(exitCode), exitCode,
        exitCode == 0 ? std::string_view(notes.keptFile, static_cast<size_t>(notes.keptFileLength))
                      : std::string_view());
    std::exit(exitCode);
}

void DeviceFinishDespiteBreak() {
    tty::FinishDespiteSignals();
}

void DeviceRemoveOnAbruptEnd(const char* path) {
    tty::RemoveOnAbruptEnd(path);
}

void DeviceHoldBreaks() {
    tty::HoldEndingSignals();
}

void DeviceReleaseBreaks() {
    tty::ReleaseEndingSignals();
}

void DeviceFailWritesPastSizeLimit() {
    tty::IgnoreFileSizeSignal();
}

// A terminal's screen reader reads the screen itself: the place is for the browser's.
void DeviceReportPlace(const ReaderPlace&) {}
void DeviceReportLineEdit(LineEdit, uint8_t) {}

}  // namespace console
