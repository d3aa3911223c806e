// Asking the terminal what it can do: each question sent once at start with the answer it
// expects, how long the answers are awaited, and what they mean for the capability record. TERM
// and COLORTERM under-report (xterm sets TERM=xterm and no COLORTERM, yet has direct colour), so
// the terminal is asked; one that does not answer keeps the guesses from the names. The key
// decoder frames the answers among the keys and hands each finished one here. DECRQSS, DECRQM,
// DECXCPR and DA1, and the forms of their answers, are as xterm's control sequences (ctlseqs)
// give them.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal/terminal_capabilities.h"

namespace console::input {

// A terminal's answer as the key decoder framed it: after CSI, a text that starts with '?' and
// ends in its final byte; after DCS, the string up to its ST.
enum class AnswerIntroducer : uint8_t { kCsi, kDcs };
// DA1 answers run long (xterm 379: 34 bytes); a longer one is no answer to our questions.
constexpr int kAnswerMax = 64;
struct FramedAnswer {
    AnswerIntroducer introducer;
    uint8_t text[kAnswerMax];
    int length;
};

// What an answer tells, by the question it answers.
enum class AnswerMeaning : uint8_t {
    kSgrShown,            // DECRQSS of SGR: the colour just set, carried back or not
    kCursorShape,         // DECRQSS of DECSCUSR: the terminal's own cursor shape
    kSynchronizedOutput,  // DECRQM of mode 2026
    kLeftRightMargins,    // DECRQM of mode 69 (DECLRMM)
    kGlyphColumn,         // DECXCPR after one UTF-8 glyph: the column it left the cursor in
    kIdentity,            // XTVERSION: the terminal's name and version
    kDeviceAttributes,    // DA1: every terminal that answers anything answers it, last
    kRefused,             // DECRQSS refused (DCS 0 $ r ST): no evidence of anything
};

// The bytes 20h-7Eh, of which a terminal's name and version are made.
struct PrintableAscii {
    char bytes[0x7F - 0x20];
    constexpr std::string_view View() const { return {bytes, sizeof bytes}; }
};
constexpr PrintableAscii BuildPrintableAscii() {
    PrintableAscii p{};
    for (int i = 0; i < static_cast<int>(sizeof p.bytes); ++i)
        p.bytes[i] = static_cast<char>(0x20 + i);
    return p;
}
inline constexpr PrintableAscii kPrintableAscii = BuildPrintableAscii();

// A question, and the form of its answer: the text starts with answerStart, holds only bytes of
// answerBody after it, and ends in answerEnd.
struct ProbeQuestion {
    std::string_view asks;
    AnswerIntroducer introducer;
    std::string_view answerStart;
    std::string_view answerBody;
    std::string_view answerEnd;
    AnswerMeaning meaning;
};

// SGR 38;5;130, then DECRQSS of SGR: does the index come back?
inline constexpr ProbeQuestion kIndexedColourQuestion = {
    "\x1b[38;5;130m\x1bP$qm\x1b\\", AnswerIntroducer::kDcs, "1$r", "0123456789;:m", "m",
    AnswerMeaning::kSgrShown};
// SGR 38;2;1;2;3, then DECRQSS of SGR and an SGR reset: does the 24-bit colour come back?
inline constexpr ProbeQuestion kDirectColourQuestion = {"\x1b[38;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m",
                                                        AnswerIntroducer::kDcs,
                                                        "1$r",
                                                        "0123456789;:m",
                                                        "m",
                                                        AnswerMeaning::kSgrShown};
// DECRQSS of DECSCUSR: the shape to give back on the way out (xterm: DCS 1 $ r 2 SP q ST).
inline constexpr ProbeQuestion kCursorShapeQuestion = {
    "\x1bP$q q\x1b\\",          AnswerIntroducer::kDcs, "1$r", "0123456789 q", " q",
    AnswerMeaning::kCursorShape};
// DECRQM of mode 2026: CSI ? 2026 ; Ps $ y.
inline constexpr ProbeQuestion kSynchronizedOutputQuestion = {
    "\x1b[?2026$p", AnswerIntroducer::kCsi,
    "?2026;",       "0123456789$y",
    "$y",           AnswerMeaning::kSynchronizedOutput};
// DECRQM of mode 69, left and right margins: CSI ? 69 ; Ps $ y (xterm: 2).
inline constexpr ProbeQuestion kLeftRightMarginsQuestion = {
    "\x1b[?69$p", AnswerIntroducer::kCsi,          "?69;", "0123456789$y",
    "$y",         AnswerMeaning::kLeftRightMargins};
// Asked only where the locale says nothing of the character set: at the line's start one glyph
// in UTF-8 (U+00E9, whose two bytes are both printable in the 8-bit sets), then DECXCPR, then the
// line erased again. A UTF-8 terminal reports column 2 (CSI ? row ; 2 R, some with ; page).
inline constexpr ProbeQuestion kGlyphColumnQuestion = {
    "\r\xc3\xa9\x1b[?6n\r\x1b[K", AnswerIntroducer::kCsi, "?", "0123456789;R", "R",
    AnswerMeaning::kGlyphColumn};
// XTVERSION: DCS > | name and version ST (xterm 379: "XTerm(379)", tmux 3.3a: "tmux 3.3a"), which
// finds the terminal's family whatever TERM says.
inline constexpr ProbeQuestion kIdentityQuestion = {
    "\x1b[>q", AnswerIntroducer::kDcs, ">|", kPrintableAscii.View(), "", AnswerMeaning::kIdentity};
// DA1: CSI ? Ps ; ... c.
inline constexpr ProbeQuestion kDeviceAttributesQuestion = {
    "\x1b[c", AnswerIntroducer::kCsi, "?", "0123456789;c", "c", AnswerMeaning::kDeviceAttributes};
// Not a question of its own: how a terminal refuses any DECRQSS.
inline constexpr ProbeQuestion kRefusedStatus = {"", AnswerIntroducer::kDcs, "0$r", "",
                                                 "", AnswerMeaning::kRefused};

// In the order asked, DA1 last: the answers that come before its answer decide.
inline constexpr ProbeQuestion kProbeQuestions[] = {
    kIndexedColourQuestion,      kDirectColourQuestion,     kCursorShapeQuestion,
    kSynchronizedOutputQuestion, kLeftRightMarginsQuestion, kGlyphColumnQuestion,
    kIdentityQuestion,           kDeviceAttributesQuestion, kRefusedStatus,
};

// Every question in one burst, as sent; the glyph's question only where asked for.
struct ProbeBurst {
    char bytes[160];
    int length;
    constexpr std::string_view View() const { return {bytes, static_cast<size_t>(length)}; }
};
constexpr ProbeBurst BuildProbeBurst(bool glyph) {
    ProbeBurst burst{};
    for (const ProbeQuestion& q : kProbeQuestions) {
        if (q.meaning == AnswerMeaning::kGlyphColumn && !glyph) continue;
        for (char c : q.asks)
            burst.bytes[burst.length++] = c;
    }
    return burst;
}
inline constexpr ProbeBurst kProbeBurst = BuildProbeBurst(false);
inline constexpr ProbeBurst kProbeBurstWithGlyph = BuildProbeBurst(true);

constexpr int kDefaultProbeWaitMs = 100;
constexpr int kMaxProbeWaitMs = 1000;

// What the answers told so far.
struct TerminalReplies {
    // DECRQSS answers for SGR; a refusal is no evidence of the colours, so it is not counted.
    int sgrReplies;
    bool indexedColourShown;       // one carried back SGR 38;5;130
    bool directColourShown;        // one carried back SGR 38;2;1;2;3
    int cursorShape;               // the Ps of DECSCUSR the terminal reported; -1 before any
    int synchronizedOutput;        // the Ps of DECRQM 2026's answer; -1 before any
    int deviceAttributes;          // DA1 answers
    int leftRightMargins;          // the Ps of DECRQM 69's answer; -1 before any
    int glyphColumn;               // the column DECXCPR reported after the glyph; -1 before any
    const TerminalFamily* family;  // the one XTVERSION's answer names; null before or for none
};

constexpr TerminalReplies kNoReplies = {0, false, false, -1, -1, 0, -1, -1, nullptr};

// Whether text (length bytes) can be the start of an answer to one of the questions, or the
// whole of one: what the key decoder asks of a sequence cut by a pause.
bool FitsAnswer(AnswerIntroducer introducer, const uint8_t* text, int length);

// Reads an answer the decoder framed into replies; one that answers no question changes nothing.
void RecordAnswer(TerminalReplies& replies, const FramedAnswer& answer);

// QAX_PROBE_MS as text: null, empty or garbage gives the default; 0 or "off": do not ask;
// more than a second is a second.
int ProbeWaitFromText(const char* text);

// The capabilities once DA1's answer came. A DECRQSS answer that carries the 24-bit colour back
// means direct colour whatever the names said; one without it means no direct colour (an index
// carried back: 256 colours). No valid DECRQSS answer for SGR leaves the names' colours.
// Synchronized output and left and right margins only where DECRQM said the mode is there; the
// PC's cursor shape only where the terminal said its own, so that it can be given back. Where the
// glyph was asked about, UTF-8 only where it took one column. A terminal that said who it is
// has its family's fills (WithFamily).
TerminalCapabilities CapabilitiesFromAnswers(const TerminalCapabilities& guessed,
                                             const TerminalReplies& replies);

}  // namespace console::input
