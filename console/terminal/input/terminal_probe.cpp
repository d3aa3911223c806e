// The start-up questions' answers: which question each answers, and what that means.
#include "console/terminal/input/terminal_probe.h"

#include <cstring>

#include "console/cp437/ascii.h"

namespace console::input {
namespace {

// Checks start and body only, not the end or a least length, so a text cut short still fits;
// FitsAnswer relies on that, and AnsweredQuestion adds the two missing checks.
bool FitsQuestion(const ProbeQuestion& q, const uint8_t* text, int length) {
    const int start = static_cast<int>(q.answerStart.size());
    for (int i = 0; i < length; ++i) {
        const char c = static_cast<char>(text[i]);
        if (i < start ? c != q.answerStart[i] : q.answerBody.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The question a whole answer answers, or null.
const ProbeQuestion* AnsweredQuestion(const FramedAnswer& answer) {
    for (const ProbeQuestion& q : kProbeQuestions) {
        // Keeps start and end from sharing bytes, so the subtraction in RecordAnswer cannot go
        // below zero.
        const int least = static_cast<int>(q.answerStart.size() + q.answerEnd.size());
        if (q.introducer != answer.introducer || answer.length < least) continue;
        if (!FitsQuestion(q, answer.text, answer.length)) continue;
        const std::string_view text(reinterpret_cast<const char*>(answer.text),
                                    static_cast<size_t>(answer.length));
        // Both SGR questions have the same answer form, so the first in the table is returned for
        // either; their meaning is the same.
        if (text.ends_with(q.answerEnd)) return &q;
    }
    return nullptr;
}

// Whether the numbers of an SGR text (parameters split by ';' or ':', empty ones kept) hold
// 38 followed by the colour: 5;130 for an index, 2;1;2;3 (or 2;<colour space>;1;2;3) for RGB.
bool CarriesColour(std::string_view text, bool direct) {
    constexpr int kMaxNumbers = 16;
    int numbers[kMaxNumbers];
    int count = 1;
    // -1 marks an empty parameter, which keeps its place in the list but equals none of the
    // numbers sought.
    numbers[0] = -1;
    for (char c : text) {
        if (c == ';' || c == ':') {
            if (count == kMaxNumbers) return false;
            numbers[count++] = -1;
        } else if (IsAsciiDigit(static_cast<uint8_t>(c))) {
            int& n = numbers[count - 1];
            // Digits are ignored once the number reaches 1000, so it stays at 9999 or below and a
            // long run cannot overflow.
            n = n < 0 ? c - '0' : (n < 1000 ? n * 10 + (c - '0') : n);
        } else {
            return false;
        }
    }
    for (int i = 0; i + 2 < count; ++i) {
        if (numbers[i] != 38) continue;
        if (!direct && numbers[i + 1] == 5 && numbers[i + 2] == 130) return true;
        if (!direct || numbers[i + 1] != 2) continue;
        // The colour may start one place later, after a colour space: 38:2::1:2:3 gives 38, 2, -1,
        // 1, 2, 3 and matches at i + 3.
        for (int first = i + 2; first <= i + 3 && first + 2 < count; ++first) {
            if (numbers[first] == 1 && numbers[first + 1] == 2 && numbers[first + 2] == 3) {
                return true;
            }
        }
    }
    return false;
}

// A number of at most four digits (empty: 0); -1 for anything else.
int SmallNumber(std::string_view text) {
    if (text.size() > 4) return -1;
    int n = 0;
    for (char c : text) {
        if (!IsAsciiDigit(static_cast<uint8_t>(c))) return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

bool FitsAnswer(AnswerIntroducer introducer, const uint8_t* text, int length) {
    // RecordAnswer's text holds at most kAnswerMax bytes, so a longer one is refused even if its
    // bytes fit.
    if (length > kAnswerMax) return false;
    for (const ProbeQuestion& q : kProbeQuestions) {
        if (q.introducer == introducer && FitsQuestion(q, text, length)) return true;
    }
    return false;
}

void RecordAnswer(TerminalReplies& replies, const FramedAnswer& answer) {
    const ProbeQuestion* q = AnsweredQuestion(answer);
    if (q == nullptr) return;
    const std::string_view text(reinterpret_cast<const char*>(answer.text),
                                static_cast<size_t>(answer.length));
    const std::string_view inner = text.substr(
        q->answerStart.size(), text.size() - q->answerStart.size() - q->answerEnd.size());
    switch (q->meaning) {
        case AnswerMeaning::kSgrShown:
            ++replies.sgrReplies;
            // The final 'm' is the answer's end; the SGR's parameters stand before it.
            if (CarriesColour(inner, false)) replies.indexedColourShown = true;
            if (CarriesColour(inner, true)) replies.directColourShown = true;
            break;
        case AnswerMeaning::kCursorShape: {
            const int shape = SmallNumber(inner);
            // A number out of range, or -1 for text that is no number, leaves the earlier shape;
            // an empty one counts as 0.
            if (shape >= 0 && shape <= 6) replies.cursorShape = shape;
            break;
        }
        case AnswerMeaning::kSynchronizedOutput:
            replies.synchronizedOutput = SmallNumber(inner);
            break;
        case AnswerMeaning::kLeftRightMargins:
            replies.leftRightMargins = SmallNumber(inner);
            break;
        case AnswerMeaning::kGlyphColumn: {
            // row ; column, or row ; column ; page
            const size_t first = inner.find(';');
            if (first == std::string_view::npos) break;
            const std::string_view rest = inner.substr(first + 1);
            // For ?5;2;1R inner is 5;2;1 and rest is 2;1, so the column is 2; without a page, find
            // gives npos and substr takes all of rest.
            replies.glyphColumn = SmallNumber(rest.substr(0, rest.find(';')));
            break;
        }
        case AnswerMeaning::kIdentity:
            replies.family = FamilyByIdentity(inner);
            break;
        case AnswerMeaning::kDeviceAttributes:
            ++replies.deviceAttributes;
            break;
        case AnswerMeaning::kRefused:
            break;
    }
}

int ProbeWaitFromText(const char* text) {
    if (text == nullptr || *text == '\0') return kDefaultProbeWaitMs;
    if (std::strcmp(text, "off") == 0) return 0;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        // One byte that is no digit discards the whole text: 250ms gives the default, not 250.
        if (*p < '0' || *p > '9') return kDefaultProbeWaitMs;
        // Growth stops once the value passes the maximum, so it cannot overflow, while the loop
        // still checks the remaining bytes.
        if (value <= kMaxProbeWaitMs) value = value * 10 + (*p - '0');
    }
    return value > kMaxProbeWaitMs ? kMaxProbeWaitMs : value;
}

TerminalCapabilities CapabilitiesFromAnswers(const TerminalCapabilities& guessed,
                                             const TerminalReplies& replies) {
    TerminalCapabilities c = guessed;
    // Direct colour is tested first, as it outranks an index that came back too. With no SGR
    // answer counted, neither branch runs and the guess stays.
    if (replies.directColourShown) {
        c.colours = ColourMode::kTrueColour;
    } else if (replies.sgrReplies > 0) {
        c.colours = replies.indexedColourShown ? ColourMode::kIndexed256 : ColourMode::kSixteen;
    }
    // DECRQM's Ps: 1 set, 2 reset (both: the mode exists); 0 unknown, 3 and 4 permanent.
    c.synchronizedOutput = replies.synchronizedOutput == 1 || replies.synchronizedOutput == 2;
    c.leftRightMargins = replies.leftRightMargins == 1 || replies.leftRightMargins == 2;
    c.cursorShape = replies.cursorShape >= 0;
    // Column 2 means the two bytes made one glyph; another positive column, such as 3 where each
    // byte was shown by itself, turns UTF-8 off. At 0 or -1 the guess stays.
    if (replies.glyphColumn > 0) c.utf8 = replies.glyphColumn == 2;
    // The family comes last, applied to the record that already holds the answers, and is told
    // whether an SGR answer was counted.
    return replies.family != nullptr ? WithFamily(c, *replies.family, replies.sgrReplies > 0) : c;
}

}  // namespace console::input
