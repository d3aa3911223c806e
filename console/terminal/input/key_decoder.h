// Turns the bytes a terminal sends for keys into the PC's keys: a character code, or 0 and a scan
// code for an extended key, handed out in the event of the byte (or the silence) that settled
// them. Fed one byte at a time; the caller reports silence so that a lone Esc can be told from the
// start of a sequence. The terminal's answers to the start-up questions are framed here and handed
// out whole in the byte's event, never as keys; what they mean is the probe's (terminal_probe.h).
// Pure and deterministic, no allocation.
#pragma once

#include <cstdint>

#include "console/cp437/utf8.h"
#include "console/model/key_codes.h"
#include "console/terminal/input/terminal_probe.h"

namespace console::input {

constexpr uint8_t kBreakByte = 0x1C;  // Ctrl-\ reaches us as a byte once ISIG is off
constexpr int kDefaultEscDelayMs = 25;
constexpr int kMinEscDelayMs = 10;
constexpr int kMaxEscDelayMs = 500;
constexpr int kSequenceMax = kAnswerMax;
// A terminal's answer cut by a pause (over ssh, a slow link) is awaited this long for its rest:
// longer than any Esc delay and than the longest probe wait.
constexpr int kReplyPauseMaxMs = 1000;
static_assert(kReplyPauseMaxMs >= kMaxProbeWaitMs);

// A key as the PC gives it: a character code, or kExtendedKey (0) and the scan code.
struct Key {
    uint8_t code;
    uint8_t scanCode;  // an extended key's; 0 with a character
};
// The most keys one byte settles: an Alt-P given up as an answer, then the byte's own key.
constexpr int kKeysPerEventMax = 2;

// kString: an OSC, DCS, APC, PM or SOS string, read to its ST (or BEL) and dropped; kMouse: the
// three coordinates of an X10 mouse report.
enum class DecoderMode : uint8_t {
    kGround,
    kEscape,
    kCsi,
    kSs3,
    kString,
    kStringEscape,
    kMouse,
    kUtf8,
    kDoorway,  // a NUL from a terminal of the PC's kind: the PC's scan code follows
};

struct KeyDecoder {
    int escDelayMs;
    int silentMs;  // since the last byte, while a sequence is open
    DecoderMode mode;
    uint8_t sequence[kSequenceMax];  // CSI parameters and intermediates, or a string's text
    int sequenceLength;
    bool sequenceTooLong;    // dropped whole at its final byte
    bool eightBit;           // opened by a C1 control (9Bh CSI ...), not by ESC
    uint8_t introducer;      // of an open string: ']' OSC, 'P' DCS, '_' APC, '^' PM, 'X' SOS
    int mouseBytesLeft;      // coordinates still to come
    bool mouseLead;          // the last one began a UTF-8 character (mode 1005)
    uint8_t stringUtf8Left;  // continuation bytes a string's UTF-8 character still has
    uint8_t stringLead;      // that character's first byte
    // The open answer outlived the Esc delay: from now on only bytes its form allows continue
    // it, and any other byte is a key again.
    bool replyPaused;
    // Set by the device from the questions until DA1's answer (or the answer wait's end): a bare
    // introducer followed by a pause may be an answer's start, and waits as one.
    bool answersExpected;
    Utf8Decoder utf8;
    bool lastWasCr;  // an LF now is the rest of CR LF's one Enter
    // From a telnet caller CR LF is one Enter however far apart its two bytes come (RFC 854's
    // end of line); from a terminal a pause between them makes them two keys.
    bool crLfSpansPauses;
    // LF is Enter from a pipe or a file; from a terminal it is Ctrl-J (Ctrl-Enter), code 10 as
    // the PC gives. Set by StartDecoder to true; the device clears it for a terminal.
    bool lineFeedIsEnter;
    bool breakTyped;  // Ctrl-\ (byte 28) in the byte DecodeByte is at: its event is kBreak
    // The terminal is of the PC's kind (code page 437): bytes 80h-FFh are typed characters as
    // they are, and NUL then a byte is the PC's extended key (doorway mode), as ANSI.SYS-era
    // terminals send them.
    bool cp437Input;
    // The keys the byte or silence at hand settled, for its event.
    Key settled[kKeysPerEventMax];
    int settledCount;
};

// ESCDELAY as curses programs read it (ms); null, empty or garbage gives the default.
int EscDelayFromText(const char* text);
// ESCDELAY holds a number: it sets the wait, whatever the link.
bool EscDelayGiven(const char* text);
// Over a link a key's bytes may come as far apart as the link's jitter, which grows with its
// round trip: the wait is the default and twice the round trip (ms; -1 unknown: kLinkEscDelayMs),
// within the bounds.
constexpr int kLinkEscDelayMs = 100;
int EscDelayForRoundTrip(int roundTripMs);
// On a serial line of that speed (bits a second, 10 a byte; 0 unknown: kLinkEscDelayMs): the
// default and four bytes' time, within the bounds.
int EscDelayForBaud(long baud);

// What one byte or silence did. kKeys: it settled keys; kAnswer: it finished a terminal's
// answer, carried whole in the event; kBreak: the break key (Ctrl-\\), perhaps after keys the
// same byte settled (ESC Ctrl-\\ is Esc and the break).
enum class DecodeEventKind : uint8_t { kNone, kKeys, kAnswer, kBreak };

struct DecodeEvent {
    DecodeEventKind kind;
    Key keys[kKeysPerEventMax];  // kKeys and kBreak, in the order typed
    int keyCount;
    FramedAnswer answer;  // kAnswer only
};

void StartDecoder(KeyDecoder& decoder, int escDelayMs);
DecodeEvent DecodeByte(KeyDecoder& decoder, uint8_t byte);
// The caller saw no byte for ms milliseconds (report it before feeding the bytes that ended it).
DecodeEvent DecodeSilence(KeyDecoder& decoder, int ms);
// The input ended: whatever is open is settled as silence would settle it.
DecodeEvent DecodeEndOfInput(KeyDecoder& decoder);
// How long the caller may wait before reporting silence; -1 when nothing is open.
int DecoderWaitMs(const KeyDecoder& decoder);
// A terminal's answer has begun and its rest is awaited.
bool AnswerOpen(const KeyDecoder& decoder);
// The CR just fed was complete in itself (a telnet caller's CR NUL): an LF after it, however
// soon, is a key of its own.
void EndLineAtCr(KeyDecoder& decoder);
// The answers are in (or no longer awaited): from now on a bare introducer and a pause is the
// key it looks like again, and one open longer than the Esc delay is settled now.
DecodeEvent StopExpectingAnswers(KeyDecoder& decoder);

}  // namespace console::input
