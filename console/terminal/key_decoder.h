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

enum class DecoderMode : uint8_t { kGround, kEscape, kCsi, kSs3, kOsc, kOscEscape, kUtf8 };

struct KeyDecoder {
    int escDelayMs;
    int silentMs;  // since the last byte, while a sequence is open
    DecoderMode mode;
    uint8_t sequence[kSequenceMax];  // CSI parameters and intermediates so far
    int sequenceLength;
    bool sequenceTooLong;  // dropped whole at its final byte
    Utf8Decoder utf8;
    bool lastWasCr;
    // LF is Enter from a pipe or a file; from a terminal it is Ctrl-J (Ctrl-Enter), code 10 as
    // the PC gives. Set by StartDecoder to true; the device clears it for a terminal.
    bool lineFeedIsEnter;
    bool breakSeen;  // Ctrl-\ (byte 28)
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

bool HasKeyByte(const KeyDecoder& decoder);
// The next key byte, or -1 when none is queued.
int TakeKeyByte(KeyDecoder& decoder);
void DropKeyBytes(KeyDecoder& decoder);

}  // namespace console
