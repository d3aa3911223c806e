// The key decoder: terminal byte sequences (xterm, VT220, rxvt, Linux console; 7-bit or with C1
// controls) to PC key codes, through constant tables of sequences, modifier codes and Alt scan
// codes. Mouse reports and strings are dropped; the terminal's answers are framed and handed out.
#include "console/terminal/input/key_decoder.h"

#include <array>

#include "console/cp437/ascii.h"
#include "console/cp437/cp437.h"
#include "console/cp437/utf8.h"
#include "console/model/key_codes.h"
#include "console/model/key_modifiers.h"

namespace console::input {
namespace {

constexpr uint8_t kEscByte = 0x1B;
constexpr uint8_t kBel = 0x07;
// The C1 controls, raw or in UTF-8: the 8-bit forms of ESC and a letter. 9Ch is ST.
constexpr uint8_t kFirstC1 = 0x80, kLastC1 = 0x9F, kC1StringEnd = 0x9C;
constexpr uint8_t kUtf8C1Lead = 0xC2;  // the first byte of U+0080-U+009F in UTF-8

// The modifier bits as xterm numbers them, one home for the decoder and the browser device.
constexpr uint8_t kShift = kShiftBit;
constexpr uint8_t kAlt = kAltBit;
constexpr uint8_t kCtrl = kCtrlBit;

using enum ExtendedKey;

// A final byte (CSI or SS3 letter forms) or a number (CSI n ~ forms) and the key it names.
struct SequenceKey {
    uint8_t code;
    ExtendedKey key;
    uint8_t modifiers;  // implied by the form itself (rxvt)
};

constexpr SequenceKey kCsiLetters[] = {
    {'A', kUp, 0},
    {'B', kDown, 0},
    {'C', kRight, 0},
    {'D', kLeft, 0},
    {'H', kHome, 0},
    {'F', kEnd, 0},
    {'P', kF1, 0},
    {'Q', kF2, 0},
    {'R', kF3, 0},
    {'S', kF4, 0},
    {'Z', kBackTab, 0},
    {'a', kUp, kShift},
    {'b', kDown, kShift},
    {'c', kRight, kShift},
    {'d', kLeft, kShift},
    // ANSI-BBS terminals (SyncTERM, NetRunner): End, Insert, PgUp and PgDn.
    {'K', kEnd, 0},
    {'@', kInsert, 0},
    {'V', kPageUp, 0},
    {'U', kPageDown, 0},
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

void Push(KeyDecoder& d, uint8_t code) {
    d.settled[d.settledCount++] = {code, 0};
}

void PushExtended(KeyDecoder& d, uint8_t scanCode) {
    d.settled[d.settledCount++] = {kExtendedKey, scanCode};
}

// xterm's modifier parameter (ctlseqs, PC-Style Function Keys): 1 + Shift 1 + Alt 2 + Ctrl 4.
// Meta and beyond: -1 (dropped).
int ModifiersFromParameter(int parameter) {
    if (parameter <= 1) return 0;
    const int bits = parameter - 1;
    return bits > (kShift | kAlt | kCtrl) ? -1 : bits;
}

void PushKey(KeyDecoder& d, ExtendedKey key, int modifiers) {
    if (modifiers < 0) return;
    const uint8_t scan = ScanCodeWith(key, (modifiers & kShift) != 0, (modifiers & kCtrl) != 0,
                                      (modifiers & kAlt) != 0);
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
        } else if (IsAsciiDigit(b)) {
            int& n = numbers[count - 1];
            if (n < 1000) n = n * 10 + (b - '0');
        } else {
            return false;
        }
    }
    return true;
}

void Remember(KeyDecoder& d, uint8_t byte) {
    if (d.sequenceLength < kSequenceMax) {
        d.sequence[d.sequenceLength++] = byte;
    } else {
        d.sequenceTooLong = true;
    }
}

// A finished answer, handed out whole in the byte's event.
void HandOut(const KeyDecoder& d, AnswerIntroducer introducer, DecodeEvent& e) {
    if (d.sequenceTooLong) return;
    e.kind = DecodeEventKind::kAnswer;
    e.answer.introducer = introducer;
    e.answer.length = d.sequenceLength;
    for (int i = 0; i < d.sequenceLength; ++i)
        e.answer.text[i] = d.sequence[i];
}

void FinishKeyCsi(KeyDecoder& d, uint8_t final) {
    if (d.sequenceTooLong) return;
    if (d.sequenceLength == 1 && d.sequence[0] == '[') {
        if (const SequenceKey* k = FindKey(kLinuxLetters, final)) PushKey(d, k->key, 0);
        return;
    }
    int numbers[3];
    int count;
    if (!ParseParameters(d, 0, numbers, count) || count > 2) return;
    for (const TildeFinal& t : kTildeFinals) {
        if (t.final != final || count == 0) continue;  // a bare CSI @ is ANSI-BBS Insert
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

// A key never starts a CSI with '?': such a sequence is a terminal's answer (DA1, DECRQM), handed
// out with its final byte.
void FinishCsi(KeyDecoder& d, uint8_t final, DecodeEvent& e) {
    d.mode = DecoderMode::kGround;
    if (d.sequenceLength > 0 && d.sequence[0] == '?') {
        Remember(d, final);
        HandOut(d, AnswerIntroducer::kCsi, e);
        return;
    }
    FinishKeyCsi(d, final);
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

void OpenSequence(KeyDecoder& d, DecoderMode mode, bool eightBit = false) {
    d.mode = mode;
    d.sequenceLength = 0;
    d.sequenceTooLong = false;
    d.eightBit = eightBit;
    d.replyPaused = false;
    d.silentMs = 0;
}

void OpenString(KeyDecoder& d, uint8_t introducer, bool eightBit) {
    OpenSequence(d, DecoderMode::kString, eightBit);
    d.introducer = introducer;
    d.stringUtf8Left = 0;
}

// A C1 control (raw, or decoded from UTF-8) opens what ESC and its letter open; the others, which
// no key sends, are dropped.
void DecodeC1(KeyDecoder& d, uint8_t control) {
    const uint8_t letter = static_cast<uint8_t>(control - 0x40);
    if (letter == '[') {
        OpenSequence(d, DecoderMode::kCsi, true);
    } else if (letter == 'O') {
        OpenSequence(d, DecoderMode::kSs3, true);
    } else if (letter == ']' || letter == 'P' || letter == '_' || letter == '^' || letter == 'X') {
        OpenString(d, letter, true);
    } else {
        d.mode = DecoderMode::kGround;
    }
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
            if (c >= kFirstC1 && c <= kLastC1) {
                DecodeC1(d, static_cast<uint8_t>(c));
                return;
            }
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
    } else if (byte == 0 && d.cp437Input) {
        OpenSequence(d, DecoderMode::kDoorway);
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
        d.breakTyped = true;
    } else if (byte < 0x80 || d.cp437Input) {
        Push(d, byte);
    } else if (byte <= kLastC1) {
        DecodeC1(d, byte);  // not inside a UTF-8 character: that is mode kUtf8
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
        OpenString(d, byte, false);  // OSC, DCS, APC, PM, SOS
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
        if (!IsAsciiDigit(d.sequence[i])) return false;
    }
    return true;
}

// The answer an open sequence may be: a CSI's text, or a DCS string's.
bool MayBeAnswer(const KeyDecoder& d, AnswerIntroducer& introducer) {
    if (d.sequenceTooLong) return false;
    if (d.mode == DecoderMode::kCsi) {
        introducer = AnswerIntroducer::kCsi;
        return true;
    }
    introducer = AnswerIntroducer::kDcs;
    return (d.mode == DecoderMode::kString || d.mode == DecoderMode::kStringEscape) &&
           d.introducer == 'P';
}

// A sequence cut by a pause waits for its rest when what came so far fits an answer to the
// start-up questions (a key never starts a CSI with '?'). A bare introducer (ESC, ESC [, ESC P)
// does so only while answers are expected; otherwise it is the key it looks like.
bool ReplyInProgress(const KeyDecoder& d) {
    AnswerIntroducer introducer;
    const bool bare =
        d.mode == DecoderMode::kEscape ||
        ((d.mode == DecoderMode::kCsi || d.mode == DecoderMode::kString) && d.sequenceLength == 0);
    if (bare) return d.answersExpected && (d.mode != DecoderMode::kString || d.introducer == 'P');
    return MayBeAnswer(d, introducer) && FitsAnswer(introducer, d.sequence, d.sequenceLength);
}

// Whether byte continues an answer that paused: the text with it still fits one.
bool ContinuesAnswer(KeyDecoder& d, uint8_t byte) {
    AnswerIntroducer introducer;
    if (d.mode == DecoderMode::kEscape) return byte == '[' || byte == 'P' || byte == kEscByte;
    if (!MayBeAnswer(d, introducer) || d.sequenceLength >= kSequenceMax) return false;
    d.sequence[d.sequenceLength] = byte;
    return FitsAnswer(introducer, d.sequence, d.sequenceLength + 1);
}

// How much silence settles what is open: an answer on its way waits longer than a key.
int SettleAfterMs(const KeyDecoder& d) {
    return ReplyInProgress(d) ? kReplyPauseMaxMs : d.escDelayMs;
}

void Settle(KeyDecoder& d);

// The rest of the answer a paused sequence seemed to be never came: the byte is a key, and a bare
// introducer is the key it looked like (Esc, Alt-[, Alt-P), as after silence.
void GiveUpAnswer(KeyDecoder& d, uint8_t byte) {
    if (d.mode == DecoderMode::kEscape || d.sequenceLength == 0) {
        Settle(d);
        DecodeGround(d, byte, false);
    } else {
        AbandonSequence(d, byte);
    }
}

void DecodeCsi(KeyDecoder& d, uint8_t byte, DecodeEvent& e) {
    if (d.replyPaused && !ContinuesAnswer(d, byte)) {
        GiveUpAnswer(d, byte);
        return;
    }
    if (byte >= 0x30 && byte <= 0x3F) {
        Remember(d, byte);
    } else if (byte == '$' && OnlyDigits(d)) {
        FinishCsi(d, byte, e);  // rxvt's Shift form of a numbered key
    } else if (byte >= 0x20 && byte <= 0x2F) {
        Remember(d, byte);
    } else if (byte == '[' && d.sequenceLength == 0) {
        Remember(d, byte);  // Linux console: CSI [ letter
    } else if (byte == 'M' && d.sequenceLength == 0) {
        d.mode = DecoderMode::kMouse;  // X10 mouse report: button, column, row follow
        d.mouseBytesLeft = 3;
        d.mouseLead = false;
    } else if (byte >= 0x40 && byte <= 0x7E) {
        FinishCsi(d, byte, e);
    } else {
        AbandonSequence(d, byte);
    }
}

void DecodeSs3(KeyDecoder& d, uint8_t byte) {
    if (IsAsciiDigit(byte) || byte == ';') {
        Remember(d, byte);
    } else if (byte >= 0x20 && byte <= 0x7E) {
        d.mode = DecoderMode::kGround;
        FinishSs3(d, byte);
    } else {
        AbandonSequence(d, byte);
    }
}

// A DCS string may be a terminal's answer (DECRQSS), handed out whole.
void FinishString(KeyDecoder& d, DecodeEvent& e) {
    d.mode = DecoderMode::kGround;
    if (d.introducer == 'P') HandOut(d, AnswerIntroducer::kDcs, e);
}

// Whether byte ends the string as ST in 8 bits: raw 9Ch, or U+009C in UTF-8 (C2 9C), but not a
// 9Ch that continues another UTF-8 character of the string's text (C3 9C is U+00DC).
bool EndsStringInEightBits(KeyDecoder& d, uint8_t byte) {
    const bool continuation = byte >= 0x80 && byte <= 0xBF && d.stringUtf8Left > 0;
    const uint8_t lead = d.stringLead;
    d.stringUtf8Left = continuation ? d.stringUtf8Left - 1 : 0;
    d.stringLead = 0;
    if (!continuation) {
        if (byte >= 0xC2 && byte <= 0xDF) d.stringUtf8Left = 1;
        if (byte >= 0xE0 && byte <= 0xEF) d.stringUtf8Left = 2;
        if (byte >= 0xF0 && byte <= 0xF4) d.stringUtf8Left = 3;
        d.stringLead = byte;
    }
    if (byte != kC1StringEnd) return false;
    if (!continuation) return true;
    if (lead != kUtf8C1Lead) return false;
    if (!d.sequenceTooLong && d.sequenceLength > 0) --d.sequenceLength;  // its C2 is no text
    return true;
}

void DecodeString(KeyDecoder& d, uint8_t byte, DecodeEvent& e) {
    if (d.replyPaused && byte != kEscByte && !ContinuesAnswer(d, byte)) {
        GiveUpAnswer(d, byte);
    } else if (byte == kBel || EndsStringInEightBits(d, byte)) {
        FinishString(d, e);
    } else if (byte == kEscByte) {
        d.mode = DecoderMode::kStringEscape;
    } else {
        Remember(d, byte);
    }
}

void DecodeStringEscape(KeyDecoder& d, uint8_t byte, DecodeEvent& e) {
    if (byte == '\\') {
        FinishString(d, e);         // ST ends the string
    } else if (byte != kEscByte) {  // ESC ESC \ ends it too: the first ESC is no key
        OpenSequence(d, DecoderMode::kEscape);
        DecodeEscape(d, byte);
    }
}

// Each coordinate is one byte, or in mode 1005 one UTF-8 character of two bytes: a lead byte
// followed by a continuation byte is taken as one.
void DecodeMouse(KeyDecoder& d, uint8_t byte) {
    if (d.mouseLead) {
        d.mouseLead = false;
        if (byte >= 0x80 && byte <= 0xBF) {
            if (d.mouseBytesLeft == 0) d.mode = DecoderMode::kGround;
            return;
        }
        if (d.mouseBytesLeft == 0) {
            AbandonSequence(d, byte);  // the report ended with a byte of its own
            return;
        }
    }
    --d.mouseBytesLeft;
    d.mouseLead = byte >= 0xC2 && byte <= 0xDF;
    if (d.mouseBytesLeft == 0 && !d.mouseLead) d.mode = DecoderMode::kGround;
}

// What an open sequence means once no more bytes come. An 8-bit introducer alone is no key.
void Settle(KeyDecoder& d) {
    const bool bare = d.sequenceLength == 0 && !d.eightBit;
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
        case DecoderMode::kDoorway:
            PushExtended(d, kScanNull);  // a NUL alone: the PC's null key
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

bool EscDelayGiven(const char* text) {
    if (text == nullptr || *text == '\0') return false;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    return true;
}

namespace {
int WithinEscBounds(long ms) {
    if (ms < kMinEscDelayMs) return kMinEscDelayMs;
    return ms > kMaxEscDelayMs ? kMaxEscDelayMs : static_cast<int>(ms);
}
}  // namespace

int EscDelayForRoundTrip(int roundTripMs) {
    if (roundTripMs < 0) return kLinkEscDelayMs;
    return WithinEscBounds(kDefaultEscDelayMs + 2L * roundTripMs);
}

int EscDelayForBaud(long baud) {
    constexpr long kBitsPerByte = 10;  // 8N1: a start and a stop bit
    constexpr long kBytesAllowed = 4;
    if (baud <= 0) return kLinkEscDelayMs;
    return WithinEscBounds(kDefaultEscDelayMs + kBytesAllowed * kBitsPerByte * 1000L / baud);
}

void StartDecoder(KeyDecoder& decoder, int escDelayMs) {
    decoder = KeyDecoder{};
    decoder.escDelayMs = escDelayMs;
    decoder.lineFeedIsEnter = true;
    decoder.mode = DecoderMode::kGround;
}

namespace {

// The byte by the open mode; an answer it finishes goes into e.
void DecodeInMode(KeyDecoder& d, uint8_t byte, bool afterCr, DecodeEvent& e) {
    switch (d.mode) {
        case DecoderMode::kGround:
            DecodeGround(d, byte, afterCr);
            return;
        case DecoderMode::kEscape:
            if (d.replyPaused && !ContinuesAnswer(d, byte)) {
                GiveUpAnswer(d, byte);  // a lone Esc after all
                return;
            }
            DecodeEscape(d, byte);
            return;
        case DecoderMode::kCsi:
            DecodeCsi(d, byte, e);
            return;
        case DecoderMode::kSs3:
            DecodeSs3(d, byte);
            return;
        case DecoderMode::kString:
            DecodeString(d, byte, e);
            return;
        case DecoderMode::kStringEscape:
            DecodeStringEscape(d, byte, e);
            return;
        case DecoderMode::kMouse:
            DecodeMouse(d, byte);
            return;
        case DecoderMode::kUtf8:
            DecodeUtf8(d, byte);
            return;
        case DecoderMode::kDoorway:
            d.mode = DecoderMode::kGround;
            PushExtended(d, byte == 0 ? kScanNull : byte);
            return;
    }
}

}  // namespace

namespace {

DecodeEvent NoEvent() {
    DecodeEvent e;  // the answer's text is written only when there is one
    e.kind = DecodeEventKind::kNone;
    e.keyCount = 0;
    return e;
}

// The keys settled since the event began go out in it.
void HandOutKeys(KeyDecoder& d, DecodeEvent& e) {
    for (int i = 0; i < d.settledCount; ++i)
        e.keys[i] = d.settled[i];
    e.keyCount = d.settledCount;
    d.settledCount = 0;
    if (e.kind == DecodeEventKind::kNone && e.keyCount > 0) e.kind = DecodeEventKind::kKeys;
}

}  // namespace

DecodeEvent DecodeByte(KeyDecoder& d, uint8_t byte) {
    DecodeEvent e = NoEvent();
    const bool afterCr = d.lastWasCr;
    d.lastWasCr = false;
    d.silentMs = 0;
    DecodeInMode(d, byte, afterCr, e);
    if (d.breakTyped) {
        d.breakTyped = false;
        e.kind = DecodeEventKind::kBreak;
    }
    HandOutKeys(d, e);
    return e;
}

void EndLineAtCr(KeyDecoder& d) {
    d.lastWasCr = false;
}

DecodeEvent DecodeSilence(KeyDecoder& d, int ms) {
    DecodeEvent e = NoEvent();
    if (ms > 0 && !d.crLfSpansPauses) d.lastWasCr = false;  // an LF after a pause: a key
    if (d.mode == DecoderMode::kGround) return e;
    d.silentMs += ms;
    if (d.silentMs >= SettleAfterMs(d)) {
        Settle(d);
    } else if (d.silentMs >= d.escDelayMs) {
        d.replyPaused = true;
    }
    HandOutKeys(d, e);
    return e;
}

DecodeEvent DecodeEndOfInput(KeyDecoder& d) {
    DecodeEvent e = NoEvent();
    if (d.mode != DecoderMode::kGround) Settle(d);
    HandOutKeys(d, e);
    return e;
}

int DecoderWaitMs(const KeyDecoder& d) {
    if (d.mode == DecoderMode::kGround) return -1;
    const int settle = SettleAfterMs(d);
    return d.silentMs >= settle ? 0 : settle - d.silentMs;
}

bool AnswerOpen(const KeyDecoder& d) {
    return d.mode != DecoderMode::kGround && ReplyInProgress(d);
}

DecodeEvent StopExpectingAnswers(KeyDecoder& d) {
    d.answersExpected = false;
    return DecodeSilence(d, 0);
}

}  // namespace console::input
