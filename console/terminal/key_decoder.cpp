// The key decoder: terminal byte sequences (xterm, VT220, rxvt, Linux console) to PC key codes,
// through constant tables of sequences, modifier codes and Alt scan codes.
#include "console/terminal/key_decoder.h"

#include <array>

#include "console/cp437/cp437.h"
#include "console/cp437/utf8.h"
#include "console/model/key_codes.h"

namespace console {
namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kBreakByte = 0x1C;  // Ctrl-\ reaches us as a byte once ISIG is off
constexpr uint8_t kBel = 0x07;

enum Modifier : uint8_t { kShift = 1, kAlt = 2, kCtrl = 4 };

using Key = ExtendedKey;
using enum ExtendedKey;

// A final byte (CSI or SS3 letter forms) or a number (CSI n ~ forms) and the key it names.
struct SequenceKey {
    uint8_t code;
    Key key;
    uint8_t modifiers;  // implied by the form itself (rxvt)
};

constexpr SequenceKey kCsiLetters[] = {
    {'A', kUp, 0},        {'B', kDown, 0},       {'C', kRight, 0},     {'D', kLeft, 0},
    {'H', kHome, 0},      {'F', kEnd, 0},        {'P', kF1, 0},        {'Q', kF2, 0},
    {'R', kF3, 0},        {'S', kF4, 0},         {'Z', kBackTab, 0},   {'a', kUp, kShift},
    {'b', kDown, kShift}, {'c', kRight, kShift}, {'d', kLeft, kShift},
};

constexpr SequenceKey kSs3Letters[] = {
    {'A', kUp, 0},        {'B', kDown, 0},     {'C', kRight, 0},  {'D', kLeft, 0},
    {'H', kHome, 0},      {'F', kEnd, 0},      {'P', kF1, 0},     {'Q', kF2, 0},
    {'R', kF3, 0},        {'S', kF4, 0},       {'a', kUp, kCtrl}, {'b', kDown, kCtrl},
    {'c', kRight, kCtrl}, {'d', kLeft, kCtrl},
};

// Linux console function keys: CSI [ A to CSI [ E.
constexpr SequenceKey kLinuxLetters[] = {
    {'A', kF1, 0}, {'B', kF2, 0}, {'C', kF3, 0}, {'D', kF4, 0}, {'E', kF5, 0},
};

constexpr SequenceKey kTildeNumbers[] = {
    {1, kHome, 0},     {2, kInsert, 0},   {3, kDelete, 0},    {4, kEnd, 0},      {5, kPageUp, 0},
    {6, kPageDown, 0}, {7, kHome, 0},     {8, kEnd, 0},       {11, kF1, 0},      {12, kF2, 0},
    {13, kF3, 0},      {14, kF4, 0},      {15, kF5, 0},       {17, kF6, 0},      {18, kF7, 0},
    {19, kF8, 0},      {20, kF9, 0},      {21, kF10, 0},      {23, kF11, 0},     {24, kF12, 0},
    {25, kF3, kShift}, {26, kF4, kShift}, {28, kF5, kShift},  {29, kF6, kShift}, {31, kF7, kShift},
    {32, kF8, kShift}, {33, kF9, kShift}, {34, kF10, kShift},
};

// rxvt ends the numbered keys in ^ for Ctrl, $ for Shift and @ for both.
struct TildeFinal {
    uint8_t final;
    uint8_t modifiers;
};
constexpr TildeFinal kTildeFinals[] = {
    {'~', 0},
    {'^', kCtrl},
    {'$', kShift},
    {'@', kCtrl | kShift},
};

constexpr std::array<uint8_t, 128> BuildAltScanCodes() {
    std::array<uint8_t, 128> table{};
    for (const AltKeyCode& k : kAltKeyCodes) {
        table[static_cast<uint8_t>(k.character)] = k.scanCode;
        if (k.character >= 'a' && k.character <= 'z') table[k.character - 'a' + 'A'] = k.scanCode;
    }
    return table;
}
constexpr std::array<uint8_t, 128> kAltScanCodes = BuildAltScanCodes();

const SequenceKey* FindKey(const SequenceKey* table, int size, int code) {
    for (int i = 0; i < size; ++i) {
        if (table[i].code == code) return &table[i];
    }
    return nullptr;
}
template <int N>
const SequenceKey* FindKey(const SequenceKey (&table)[N], int code) {
    return FindKey(table, N, code);
}

bool IsDigit(uint8_t b) {
    return b >= '0' && b <= '9';
}

void Push(KeyDecoder& d, uint8_t byte) {
    if (d.queueCount == kKeyQueueSize) return;  // typed ahead too far: dropped, as the PC did
    d.queue[(d.queueHead + d.queueCount) % kKeyQueueSize] = byte;
    ++d.queueCount;
}

void PushExtended(KeyDecoder& d, uint8_t scanCode) {
    if (d.queueCount > kKeyQueueSize - 2) return;
    Push(d, kExtendedKey);
    Push(d, scanCode);
}

// xterm's modifier parameter: 1 + Shift 1 + Alt 2 + Ctrl 4. Meta and beyond: -1 (dropped).
int ModifiersFromParameter(int parameter) {
    if (parameter <= 1) return 0;
    const int bits = parameter - 1;
    return bits > (kShift | kAlt | kCtrl) ? -1 : bits;
}

void PushKey(KeyDecoder& d, Key key, int modifiers) {
    if (modifiers < 0) return;
    const ExtendedKeyCodes& codes = CodesOf(key);
    uint8_t scan = codes.plain;
    if (modifiers & kAlt) {
        scan = (modifiers & kCtrl) ? 0 : codes.alt;
    } else if (modifiers & kCtrl) {
        scan = codes.ctrl;
    } else if (modifiers & kShift) {
        scan = codes.shift;
    }
    if (scan != 0) PushExtended(d, scan);
}

// Up to three numbers of a CSI's parameters; false when anything but digits and ';' is there.
bool ParseParameters(const KeyDecoder& d, int first, int (&numbers)[3], int& count) {
    numbers[0] = numbers[1] = numbers[2] = 0;
    count = 0;
    if (d.sequenceLength == first) return true;
    count = 1;
    for (int i = first; i < d.sequenceLength; ++i) {
        const uint8_t b = d.sequence[i];
        if (b == ';') {
            if (count == 3) return false;
            ++count;
        } else if (IsDigit(b)) {
            int& n = numbers[count - 1];
            if (n < 1000) n = n * 10 + (b - '0');
        } else {
            return false;
        }
    }
    return true;
}

// Answers to DECRQM (CSI ? Pd ; Ps $ y) and DA1 (CSI ? ... c): recorded, never keys.
bool FinishReply(KeyDecoder& d, uint8_t final) {
    if (d.sequenceLength == 0 || d.sequence[0] != '?') return false;
    if (final == 'c') {
        ++d.replies.deviceAttributes;
    } else if (final == 'y' && d.sequenceLength >= 2 && d.sequence[d.sequenceLength - 1] == '$') {
        int numbers[3];
        int count;
        --d.sequenceLength;  // the '$'
        if (ParseParameters(d, 1, numbers, count) && count == 2) {
            if (numbers[0] == 2026) d.replies.synchronizedOutput = numbers[1];
            if (numbers[0] == 69) d.replies.leftRightMargins = numbers[1];
        }
    }
    return true;
}

void FinishCsi(KeyDecoder& d, uint8_t final) {
    if (d.sequenceTooLong) return;
    if (FinishReply(d, final)) return;
    if (d.sequenceLength == 1 && d.sequence[0] == '[') {
        if (const SequenceKey* k = FindKey(kLinuxLetters, final)) PushKey(d, k->key, 0);
        return;
    }
    int numbers[3];
    int count;
    if (!ParseParameters(d, 0, numbers, count) || count > 2) return;
    for (const TildeFinal& t : kTildeFinals) {
        if (t.final != final) continue;
        const SequenceKey* k = FindKey(kTildeNumbers, numbers[0]);
        if (k == nullptr) return;
        const int modifiers = ModifiersFromParameter(count == 2 ? numbers[1] : 1);
        PushKey(d, k->key, modifiers < 0 ? -1 : modifiers | t.modifiers | k->modifiers);
        return;
    }
    const SequenceKey* k = FindKey(kCsiLetters, final);
    if (k == nullptr || numbers[0] > 1) return;
    const int modifiers = ModifiersFromParameter(count == 2 ? numbers[1] : 1);
    PushKey(d, k->key, modifiers < 0 ? -1 : modifiers | k->modifiers);
}

void FinishSs3(KeyDecoder& d, uint8_t final) {
    const SequenceKey* k = FindKey(kSs3Letters, final);
    if (k == nullptr || d.sequenceTooLong) return;
    int numbers[3];
    int count;
    if (!ParseParameters(d, 0, numbers, count) || count > 2) return;
    // Old xterms put a lone modifier before the letter (SS3 5 A); newer ones send 1;5.
    const int parameter = count == 2 ? numbers[1] : numbers[0];
    const int modifiers = ModifiersFromParameter(parameter);
    PushKey(d, k->key, modifiers < 0 ? -1 : modifiers | k->modifiers);
}

void Remember(KeyDecoder& d, uint8_t byte) {
    if (d.sequenceLength < kSequenceMax) {
        d.sequence[d.sequenceLength++] = byte;
    } else {
        d.sequenceTooLong = true;
    }
}

void OpenSequence(KeyDecoder& d, DecoderMode mode) {
    d.mode = mode;
    d.sequenceLength = 0;
    d.sequenceTooLong = false;
    d.replyPaused = false;
    d.silentMs = 0;
}

void DecodeGround(KeyDecoder& d, uint8_t byte, bool afterCr);

// A byte of a typed UTF-8 character; a glyph the PC has is pushed as its CP437 code.
void DecodeUtf8(KeyDecoder& d, uint8_t byte) {
    char32_t c = 0;
    switch (DecodeUtf8Byte(d.utf8, byte, c)) {
        case Utf8Step::kMore:
            if (d.mode != DecoderMode::kUtf8) OpenSequence(d, DecoderMode::kUtf8);
            return;
        case Utf8Step::kCharacter: {
            d.mode = DecoderMode::kGround;
            // A glyph whose code is a control (the PC's 0x01-0x1F, 0x7F) would read as Enter or
            // Esc.
            const int code = UnicodeToCp437(c);
            if (code >= 0x80) Push(d, static_cast<uint8_t>(code));
            return;
        }
        case Utf8Step::kInvalid:
            d.mode = DecoderMode::kGround;
            return;
        case Utf8Step::kInvalidBefore:
            d.mode = DecoderMode::kGround;  // the broken character is dropped; the byte counts
            DecodeGround(d, byte, false);
            return;
    }
}

void DecodeGround(KeyDecoder& d, uint8_t byte, bool afterCr) {
    if (byte == kEscByte) {
        OpenSequence(d, DecoderMode::kEscape);
    } else if (byte == 0) {
        PushExtended(d, kScanNull);
    } else if (byte == 0x7F || byte == 0x08) {
        Push(d, kBackspaceKey);
    } else if (byte == '\r') {
        Push(d, kEnter);
        d.lastWasCr = true;
    } else if (byte == '\n') {
        if (!afterCr) Push(d, d.lineFeedIsEnter ? kEnter : kCtrlEnter);  // CR LF is one Enter
    } else if (byte == kBreakByte) {
        d.breakSeen = true;
    } else if (byte < 0x80) {
        Push(d, byte);
    } else {
        DecodeUtf8(d, byte);
    }
}

void DecodeEscape(KeyDecoder& d, uint8_t byte) {
    if (byte == kEscByte) {
        Push(d, kEsc);  // ESC ESC: an Esc, and the second one starts afresh
        OpenSequence(d, DecoderMode::kEscape);
    } else if (byte == '[') {
        OpenSequence(d, DecoderMode::kCsi);
    } else if (byte == 'O') {
        OpenSequence(d, DecoderMode::kSs3);
    } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        OpenSequence(d, DecoderMode::kString);  // OSC, DCS, APC, PM, SOS
        d.introducer = byte;
    } else if (byte < 0x80 && kAltScanCodes[byte] != 0) {
        d.mode = DecoderMode::kGround;
        PushExtended(d, kAltScanCodes[byte]);
    } else if (byte >= 0x20 && byte < 0x7F) {
        d.mode = DecoderMode::kGround;  // Alt with a key the PC has no Alt code for
    } else {
        Push(d, kEsc);
        d.mode = DecoderMode::kGround;
        DecodeGround(d, byte, false);
    }
}

// A byte that cannot be part of the open sequence: the sequence is dropped, the byte counts.
void AbandonSequence(KeyDecoder& d, uint8_t byte) {
    if (byte == kEscByte) {
        OpenSequence(d, DecoderMode::kEscape);
        return;
    }
    d.mode = DecoderMode::kGround;
    DecodeGround(d, byte, false);
}

bool OnlyDigits(const KeyDecoder& d) {
    if (d.sequenceLength == 0) return false;
    for (int i = 0; i < d.sequenceLength; ++i) {
        if (!IsDigit(d.sequence[i])) return false;
    }
    return true;
}

// The forms of the answers to the start-up questions, byte by byte, so that an answer cut by a
// pause can be told from keys typed after a broken-off string. A DECRQSS answer: 0 or 1, $ r,
// then an SGR (digits, ';', ':', 'm').
bool FitsStatusReply(int position, uint8_t byte) {
    switch (position) {
        case 0:
            return byte == '0' || byte == '1';
        case 1:
            return byte == '$';
        case 2:
            return byte == 'r';
        default:
            return IsDigit(byte) || byte == ';' || byte == ':' || byte == 'm';
    }
}

// DA1 (CSI ? ... c) and DECRQM (CSI ? ... $ y) answers after their '?'; final bytes included.
bool FitsPrivateReply(uint8_t byte) {
    return IsDigit(byte) || byte == ';' || byte == '$' || byte == 'c' || byte == 'y';
}

// A key never starts a CSI with '?', and a DCS that began as a DECRQSS answer is one: such a
// sequence cut by a pause waits for its rest. A bare introducer is Alt with that key instead.
bool ReplyInProgress(const KeyDecoder& d) {
    if (d.sequenceTooLong || d.sequenceLength == 0) return false;
    if (d.mode == DecoderMode::kCsi) return d.sequence[0] == '?';
    if ((d.mode != DecoderMode::kString && d.mode != DecoderMode::kStringEscape) ||
        d.introducer != 'P') {
        return false;
    }
    for (int i = 0; i < d.sequenceLength; ++i) {
        if (!FitsStatusReply(i, d.sequence[i])) return false;
    }
    return true;
}

// How much silence settles what is open: an answer on its way waits longer than a key.
int SettleAfterMs(const KeyDecoder& d) {
    return ReplyInProgress(d) ? kReplyPauseMaxMs : d.escDelayMs;
}

void DecodeCsi(KeyDecoder& d, uint8_t byte) {
    if (d.replyPaused && !FitsPrivateReply(byte)) {
        AbandonSequence(d, byte);  // the answer's rest never came: this is a key
        return;
    }
    if (byte >= 0x30 && byte <= 0x3F) {
        Remember(d, byte);
    } else if (byte == '$' && OnlyDigits(d)) {
        d.mode = DecoderMode::kGround;  // rxvt's Shift form of a numbered key
        FinishCsi(d, byte);
    } else if (byte >= 0x20 && byte <= 0x2F) {
        Remember(d, byte);
    } else if (byte == '[' && d.sequenceLength == 0) {
        Remember(d, byte);  // Linux console: CSI [ letter
    } else if (byte == 'M' && d.sequenceLength == 0) {
        d.mode = DecoderMode::kMouse;  // X10 mouse report: button, column, row follow
        d.mouseBytesLeft = 3;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        d.mode = DecoderMode::kGround;
        FinishCsi(d, byte);
    } else {
        AbandonSequence(d, byte);
    }
}

void DecodeSs3(KeyDecoder& d, uint8_t byte) {
    if (IsDigit(byte) || byte == ';') {
        Remember(d, byte);
    } else if (byte >= 0x20 && byte <= 0x7E) {
        d.mode = DecoderMode::kGround;
        FinishSs3(d, byte);
    } else {
        AbandonSequence(d, byte);
    }
}

// Whether the numbers of an SGR text (parameters split by ';' or ':', empty ones kept) hold
// 38 followed by the colour: 5;130 for an index, 2;1;2;3 (or 2;<colour space>;1;2;3) for RGB.
bool CarriesColour(const uint8_t* text, int length, bool direct) {
    constexpr int kMaxNumbers = 16;
    int numbers[kMaxNumbers];
    int count = 1;
    numbers[0] = -1;
    for (int i = 0; i < length; ++i) {
        if (text[i] == ';' || text[i] == ':') {
            if (count == kMaxNumbers) return false;
            numbers[count++] = -1;
        } else if (IsDigit(text[i])) {
            int& n = numbers[count - 1];
            n = n < 0 ? text[i] - '0' : (n < 1000 ? n * 10 + (text[i] - '0') : n);
        } else {
            return false;
        }
    }
    for (int i = 0; i + 2 < count; ++i) {
        if (numbers[i] != 38) continue;
        if (!direct && numbers[i + 1] == 5 && numbers[i + 2] == 130) return true;
        if (!direct || numbers[i + 1] != 2) continue;
        for (int first = i + 2; first <= i + 3 && first + 2 < count; ++first) {
            if (numbers[first] == 1 && numbers[first + 1] == 2 && numbers[first + 2] == 3) {
                return true;
            }
        }
    }
    return false;
}

// DECRQSS answers: DCS 1 $ r <SGR> m ST for a valid request, DCS 0 $ r ST otherwise.
void FinishDeviceControl(KeyDecoder& d) {
    const uint8_t* text = d.sequence;
    const int length = d.sequenceLength;
    if (d.sequenceTooLong || length < 3 || text[1] != '$' || text[2] != 'r') return;
    if (text[0] != '1') return;
    ++d.replies.statusReplies;
    if (text[length - 1] != 'm') return;
    if (CarriesColour(text + 3, length - 4, false)) d.replies.indexedColourShown = true;
    if (CarriesColour(text + 3, length - 4, true)) d.replies.directColourShown = true;
}

void FinishString(KeyDecoder& d) {
    d.mode = DecoderMode::kGround;
    if (d.introducer == 'P') FinishDeviceControl(d);
}

void DecodeString(KeyDecoder& d, uint8_t byte) {
    if (d.replyPaused && byte != kEscByte && !FitsStatusReply(d.sequenceLength, byte)) {
        AbandonSequence(d, byte);  // the answer's rest never came: this is a key
        return;
    }
    if (byte == kBel) {
        FinishString(d);
    } else if (byte == kEscByte) {
        d.mode = DecoderMode::kStringEscape;
    } else {
        Remember(d, byte);
    }
}

void DecodeStringEscape(KeyDecoder& d, uint8_t byte) {
    if (byte == '\\') {
        FinishString(d);  // ST ends the string
    } else {
        OpenSequence(d, DecoderMode::kEscape);
        DecodeEscape(d, byte);
    }
}

void DecodeMouse(KeyDecoder& d) {
    if (--d.mouseBytesLeft == 0) d.mode = DecoderMode::kGround;
}

// What an open sequence means once no more bytes come.
void Settle(KeyDecoder& d) {
    const bool bare = d.sequenceLength == 0;
    switch (d.mode) {
        case DecoderMode::kEscape:
            Push(d, kEsc);
            break;
        case DecoderMode::kCsi:
            if (bare) PushExtended(d, kScanAltBracketLeft);
            break;
        case DecoderMode::kSs3:
            if (bare) PushExtended(d, kScanAltO);
            break;
        case DecoderMode::kString:
            // ESC ] (ESC P, ...) and then silence: Alt with that key, as without the string.
            if (bare && kAltScanCodes[d.introducer] != 0) {
                PushExtended(d, kAltScanCodes[d.introducer]);
            }
            break;
        default:
            break;  // an unfinished string, sequence, report or character is dropped
    }
    d.utf8 = Utf8Decoder{};
    d.mode = DecoderMode::kGround;
}

}  // namespace

int EscDelayFromText(const char* text) {
    if (text == nullptr || *text == '\0') return kDefaultEscDelayMs;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return kDefaultEscDelayMs;
        if (value < kMaxEscDelayMs) value = value * 10 + (*p - '0');
    }
    if (value < kMinEscDelayMs) return kMinEscDelayMs;
    return value > kMaxEscDelayMs ? kMaxEscDelayMs : value;
}

void StartDecoder(KeyDecoder& decoder, int escDelayMs) {
    decoder = KeyDecoder{};
    decoder.escDelayMs = escDelayMs;
    decoder.lineFeedIsEnter = true;
    decoder.mode = DecoderMode::kGround;
    decoder.replies.synchronizedOutput = -1;
    decoder.replies.leftRightMargins = -1;
}

void DecodeByte(KeyDecoder& d, uint8_t byte) {
    const bool afterCr = d.lastWasCr;
    d.lastWasCr = false;
    d.silentMs = 0;
    switch (d.mode) {
        case DecoderMode::kGround:
            DecodeGround(d, byte, afterCr);
            break;
        case DecoderMode::kEscape:
            DecodeEscape(d, byte);
            break;
        case DecoderMode::kCsi:
            DecodeCsi(d, byte);
            break;
        case DecoderMode::kSs3:
            DecodeSs3(d, byte);
            break;
        case DecoderMode::kString:
            DecodeString(d, byte);
            break;
        case DecoderMode::kStringEscape:
            DecodeStringEscape(d, byte);
            break;
        case DecoderMode::kMouse:
            DecodeMouse(d);
            break;
        case DecoderMode::kUtf8:
            DecodeUtf8(d, byte);
            break;
    }
}

void DecodeSilence(KeyDecoder& d, int ms) {
    if (ms > 0) d.lastWasCr = false;  // an LF after a pause is a key of its own
    if (d.mode == DecoderMode::kGround) return;
    d.silentMs += ms;
    if (d.silentMs >= SettleAfterMs(d)) {
        Settle(d);
    } else if (d.silentMs >= d.escDelayMs) {
        d.replyPaused = true;
    }
}

void DecodeEndOfInput(KeyDecoder& d) {
    if (d.mode != DecoderMode::kGround) Settle(d);
}

int DecoderWaitMs(const KeyDecoder& d) {
    if (d.mode == DecoderMode::kGround) return -1;
    const int settle = SettleAfterMs(d);
    return d.silentMs >= settle ? 0 : settle - d.silentMs;
}

bool AnswerOpen(const KeyDecoder& d) {
    return ReplyInProgress(d);
}

bool HasKeyByte(const KeyDecoder& d) {
    return d.queueCount > 0;
}

int TakeKeyByte(KeyDecoder& d) {
    if (d.queueCount == 0) return -1;
    const uint8_t byte = d.queue[d.queueHead];
    d.queueHead = (d.queueHead + 1) % kKeyQueueSize;
    --d.queueCount;
    return byte;
}

void DropKeyBytes(KeyDecoder& d) {
    d.queueHead = 0;
    d.queueCount = 0;
}

}  // namespace console
