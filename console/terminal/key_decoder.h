// Turns the bytes a terminal sends for keys into the PC's key codes: a character code, or 0 and
// a scan code for an extended key. Fed one byte at a time; the caller reports silence so that a
// lone Esc can be told from the start of a sequence. Pure and deterministic, no allocation.
#pragma once

#include <cstdint>

#include "console/cp437/utf8.h"

namespace console {

constexpr int kDefaultEscDelayMs = 25;
constexpr int kMinEscDelayMs = 10;
constexpr int kMaxEscDelayMs = 500;
constexpr int kKeyQueueSize = 64;
constexpr int kSequenceMax = 32;
// A terminal's answer cut by a pause (over ssh, a slow link) is awaited this long for its rest:
// longer than any Esc delay and than the longest probe wait.
constexpr int kReplyPauseMaxMs = 1000;

// kString: an OSC, DCS, APC, PM or SOS string, read to its ST (or BEL) and dropped; kMouse: the
// three bytes of an X10 mouse report.
enum class DecoderMode : uint8_t {
    kGround,
    kEscape,
    kCsi,
    kSs3,
    kString,
    kStringEscape,
    kMouse,
    kUtf8
};

// What the terminal answered to the questions the device asked at start (see terminal_probe.h);
// the answers themselves never reach the program as keys.
struct TerminalReplies {
    // Valid DECRQSS answers (DCS 1 $ r ... ST); a refusal (DCS 0 $ r ST) is no evidence of the
    // colours, so it is not counted.
    int statusReplies;
    bool indexedColourShown;  // a DECRQSS answer carried back SGR 38;5;130
    bool directColourShown;   // a DECRQSS answer carried back SGR 38;2;1;2;3
    int synchronizedOutput;   // the Ps of DECRQM 2026's answer; -1 before any
    int leftRightMargins;     // the Ps of DECRQM 69's answer (DECLRMM); -1 before any
    int deviceAttributes;     // DA1 answers (CSI ? ... c)
};

struct KeyDecoder {
    int escDelayMs;
    int silentMs;  // since the last byte, while a sequence is open
    DecoderMode mode;
    uint8_t sequence[kSequenceMax];  // CSI parameters and intermediates so far
    int sequenceLength;
    bool sequenceTooLong;  // dropped whole at its final byte
    uint8_t introducer;    // of an open string: ']' OSC, 'P' DCS, '_' APC, '^' PM, 'X' SOS
    int mouseBytesLeft;
    // The open answer outlived the Esc delay: from now on only bytes its form allows continue
    // it, and any other byte is a key again.
    bool replyPaused;
    Utf8Decoder utf8;
    bool lastWasCr;
    // LF is Enter from a pipe or a file; from a terminal it is Ctrl-J (Ctrl-Enter), code 10 as
    // the PC gives. Set by StartDecoder to true; the device clears it for a terminal.
    bool lineFeedIsEnter;
    bool breakSeen;  // Ctrl-\ (byte 28)
    TerminalReplies replies;
    uint8_t queue[kKeyQueueSize];
    int queueHead, queueCount;
};

// ESCDELAY as curses programs read it (ms); null, empty or garbage gives the default.
int EscDelayFromText(const char* text);

void StartDecoder(KeyDecoder& decoder, int escDelayMs);
void DecodeByte(KeyDecoder& decoder, uint8_t byte);
// The caller saw no byte for ms milliseconds (report it before feeding the bytes that ended it).
void DecodeSilence(KeyDecoder& decoder, int ms);
// The input ended: whatever is open is settled as silence would settle it.
void DecodeEndOfInput(KeyDecoder& decoder);
// How long the caller may wait before reporting silence; -1 when nothing is open.
int DecoderWaitMs(const KeyDecoder& decoder);
// A terminal's answer has begun and its rest is awaited.
bool AnswerOpen(const KeyDecoder& decoder);

bool HasKeyByte(const KeyDecoder& decoder);
// The next key byte, or -1 when none is queued.
int TakeKeyByte(KeyDecoder& decoder);
void DropKeyBytes(KeyDecoder& decoder);

}  // namespace console
