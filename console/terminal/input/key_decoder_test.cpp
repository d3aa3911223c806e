// The key decoder, fed the byte forms terminals really send, whole and split, with and without
// the silence that settles a lone Esc.
#include "console/terminal/input/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using console::input::DecodeEvent;
using console::input::KeyDecoder;

struct Case {
    const char* name;
    std::string input;
    std::string keys;  // PC codes: "\0H"s is Up
};

// A decoder and the keys its events handed out, as the PC's bytes: the code, and after a 0 the
// scan code.
struct Fed {
    KeyDecoder decoder;
    std::string keys;
};

void Start(Fed& f, int escDelay) {
    console::input::StartDecoder(f.decoder, escDelay);
    f.keys.clear();
}

void AddKeys(Fed& f, const DecodeEvent& e) {
    for (int i = 0; i < e.keyCount; ++i) {
        f.keys += static_cast<char>(e.keys[i].code);
        if (e.keys[i].code == 0) f.keys += static_cast<char>(e.keys[i].scanCode);
    }
}

DecodeEvent Byte(Fed& f, uint8_t byte) {
    const DecodeEvent e = console::input::DecodeByte(f.decoder, byte);
    AddKeys(f, e);
    return e;
}
void Silence(Fed& f, int ms) {
    AddKeys(f, console::input::DecodeSilence(f.decoder, ms));
}
void End(Fed& f) {
    AddKeys(f, console::input::DecodeEndOfInput(f.decoder));
}
void StopExpecting(Fed& f) {
    AddKeys(f, console::input::StopExpectingAnswers(f.decoder));
}

// The keys handed out so far, taken.
std::string TakeKeys(Fed& f) {
    std::string keys;
    keys.swap(f.keys);
    return keys;
}

// The first key byte handed out, taken; -1 when there is none.
int TakeOne(Fed& f) {
    if (f.keys.empty()) return -1;
    const int k = static_cast<uint8_t>(f.keys[0]);
    f.keys.erase(0, 1);
    return k;
}

// Decodes input with a silence of pauseMs before byte cut (none when cut is past the end), then
// reports a long silence; answersExpected as the device sets it while the questions are out.
std::string DecodeWithPause(const std::string& input, size_t cut, int pauseMs,
                            int escDelay = console::input::kDefaultEscDelayMs,
                            bool answersExpected = false) {
    Fed d;
    Start(d, escDelay);
    d.decoder.answersExpected = answersExpected;
    for (size_t i = 0; i < input.size(); ++i) {
        if (i == cut) Silence(d, pauseMs);
        Byte(d, static_cast<uint8_t>(input[i]));
    }
    Silence(d, 1000);
    return TakeKeys(d);
}

// Decodes input as one burst, then reports a long silence.
std::string Decode(const std::string& input, int escDelay = console::input::kDefaultEscDelayMs) {
    return DecodeWithPause(input, input.size(), 0, escDelay);
}

const Case kSequences[] = {
    {"CSI arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", "\0H\0P\0M\0K"s},
    {"SS3 arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", "\0H\0P\0M\0K"s},
    {"CSI Home End", "\x1b[H\x1b[F", "\0G\0O"s},
    {"SS3 Home End", "\x1bOH\x1bOF", "\0G\0O"s},
    {"VT220 Home End", "\x1b[1~\x1b[4~", "\0G\0O"s},
    {"rxvt Home End", "\x1b[7~\x1b[8~", "\0G\0O"s},
    {"PgUp PgDn", "\x1b[5~\x1b[6~", "\0I\0Q"s},
    {"Insert Delete", "\x1b[2~\x1b[3~", "\0R\0S"s},
    {"SS3 F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", "\0;\0<\0=\0>"s},
    {"rxvt F1-F4", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "\0;\0<\0=\0>"s},
    {"Linux F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", "\0;\0<\0=\0>\0?"s},
    {"F5-F10", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", "\0?\0@\0A\0B\0C\0D"s},
    {"F11 F12", "\x1b[23~\x1b[24~", "\0\x85\0\x86"s},
    {"Shift-Tab", "\x1b[Z", "\0\x0f"s},
    {"xterm Ctrl-Up Ctrl-Down", "\x1b[1;5A\x1b[1;5B", "\0\x8d\0\x91"s},
    {"xterm Ctrl-Left Ctrl-Right", "\x1b[1;5D\x1b[1;5C", "\0s\0t"s},
    {"xterm Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", "\0w\0u"s},
    {"xterm Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", "\0\x84\0v"s},
    {"xterm Shift-Up is Up", "\x1b[1;2A", "\0H"s},
    {"xterm Alt-Up", "\x1b[1;3A", "\0\x98"s},
    {"xterm Ctrl-Shift-Left is Ctrl-Left", "\x1b[1;6D", "\0s"s},
    {"xterm Ctrl-Alt-Left has no PC code", "\x1b[1;7D", ""},
    {"xterm Meta dropped", "\x1b[1;9A", ""},
    {"xterm Shift-F1 Ctrl-F5 Alt-F12", "\x1b[1;2P\x1b[15;5~\x1b[24;3~", "\0T\0b\0\x8c"s},
    {"rxvt Shift arrows", "\x1b[a\x1b[b\x1b[c\x1b[d", "\0H\0P\0M\0K"s},
    {"rxvt Ctrl arrows", "\x1bOa\x1bOb\x1bOc\x1bOd", "\0\x8d\0\x91\0t\0s"s},
    {"rxvt Ctrl Home PgDn", "\x1b[7^\x1b[6^", "\0w\0v"s},
    {"rxvt Shift Delete", "\x1b[3$", "\0S"s},
    {"rxvt Shift F3", "\x1b[25~", "\0V"s},
    {"old xterm SS3 modifier", "\x1bO5D", "\0s"s},
};

const Case kPlainBytes[] = {
    {"letters", "aZ~ ", "aZ~ "},
    {"NUL is the null key", "\0"s, "\0\x03"s},
    {"Backspace forms", "\x7f\x08", "\x08\x08"},
    {"Ctrl-C Ctrl-Z Ctrl-S Ctrl-Q", "\x03\x1a\x13\x11", "\x03\x1a\x13\x11"},
    {"CR", "\r", "\r"},
    {"LF", "\n", "\r"},
    {"CR LF is one Enter", "a\r\nb", "a\rb"},
    {"LF CR is two", "\n\r", "\r\r"},
    {"CR CR LF", "\r\r\n", "\r\r"},
    {"Tab", "\t", "\t"},
    {"Ctrl-backslash is no key",
     "a\x1c"
     "b",
     "ab"},
};

const Case kEscapes[] = {
    {"lone Esc", "\x1b", "\x1b"},
    {"Esc Esc", "\x1b\x1b", "\x1b\x1b"},
    {"Esc then Up", "\x1b\x1b[A", "\x1b\0H"s},
    {"Alt-x", "\x1bx", "\0-"s},
    {"Alt digits",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     "\0x\0\x81\0\x82\0\x83"s},
    {"Alt without PC code", "\x1b!", ""},
    {"Alt-Backspace", "\x1b\x7f", "\0\x0e"s},
    {"Esc then control key", "\x1b\x03", "\x1b\x03"},
    {"ESC [ alone is Alt-[", "\x1b[", "\0\x1a"s},
    {"ESC O alone is Alt-O", "\x1bO", "\0\x18"s},
    {"unfinished CSI dropped", "\x1b[1;5", ""},
    {"Esc before UTF-8", "\x1b\xc3\xa9", "\x1b\x82"},
    // A string's introducer followed by silence is Alt with that key.
    {"ESC ] alone is Alt-]", "\x1b]", "\0\x1b"s},
    {"ESC P alone is Alt-P", "\x1bP", "\0\x19"s},
    {"ESC X alone is Alt-X", "\x1bX", "\0-"s},
    {"ESC _ alone: no PC code", "\x1b_", ""},
};

const Case kGarbage[] = {
    {"unknown CSI", "\x1b[99~a", "a"},
    {"private CSI (mouse)",
     "\x1b[<0;10;5M"
     "b",
     "b"},
    {"focus in",
     "\x1b[I"
     "c",
     "c"},
    {"CSI with intermediates",
     "\x1b[1 q"
     "d",
     "d"},
    {"unknown SS3",
     "\x1bOz"
     "e",
     "e"},
    {"OSC with BEL",
     "\x1b]11;rgb:0000/0000/0000\x07"
     "f",
     "f"},
    {"OSC with ST", "\x1b]0;title\x1b\\g", "g"},
    {"DCS answer typed into a field", "\x1bP1$r0m\x1b\\a", "a"},
    {"DCS with BEL",
     "\x1bPq#0;2;0;0;0\x07"
     "b",
     "b"},
    {"APC", "\x1b_Gi=31;OK\x1b\\c", "c"},
    {"PM", "\x1b^private\x1b\\d", "d"},
    {"SOS", "\x1bXstart of string\x1b\\e", "e"},
    {"long DCS", "\x1bP" + std::string(300, 'z') + "\x1b\\f", "f"},
    {"ESC inside a string starts a key", "\x1bPabc\x1b[Ag", "\0Hg"s},
    {"X10 mouse report", "\x1b[M !!h", "h"},
    {"X10 mouse report, bytes past 0x7F", "\x1b[M\xff\xa0\xbfi", "i"},
    // Mode 1005: a coordinate past 95 comes as a UTF-8 character.
    {"X10 mouse report, UTF-8 coordinates", "\x1b[M \xc4\x80\xc3\xa9j", "j"},
    {"X10 mouse report, one UTF-8 coordinate", "\x1b[M\xc3\xa9!\xc4\x80k", "k"},
    {"X10 mouse report ending in a lone lead byte", "\x1b[M!!\xc3l", "l"},
    {"ESC ESC \\ ends a string, no Esc", "\x1b]0;title\x1b\x1b\\m", "m"},
    {"ESC ESC [ A inside a string is Up, no Esc", "\x1bPab\x1b\x1b[An", "\0Hn"s},
    {"three parameters",
     "\x1b[1;5;2A"
     "h",
     "h"},
    {"huge number", "\x1b[99999999999~i", "i"},
    {"overlong CSI", "\x1b[" + std::string(200, '1') + "~j", "j"},
    {"control inside CSI", "\x1b[1\x03", "\x03"},
    {"ESC inside CSI restarts", "\x1b[1\x1b[B", "\0P"s},
    {"Ctrl-backslash inside CSI",
     "\x1b[1\x1c"
     "k",
     "k"},
};

// The C1 controls, raw (8-bit) or in UTF-8, read as ESC and their letter.
const Case kC1Controls[] = {
    {"8-bit CSI Up",
     "\x9b"
     "A",
     "\0H"s},
    {"8-bit SS3 F1", "\x8fP", "\0;"s},
    {"8-bit CSI in UTF-8",
     "\xc2\x9b"
     "B",
     "\0P"s},
    {"8-bit unknown CSI dropped",
     "\x9b"
     "99~a",
     "a"},
    {"8-bit OSC to BEL",
     "\x9d"
     "0;title\x07"
     "b",
     "b"},
    {"8-bit OSC to 8-bit ST",
     "\x9d"
     "0;title\x9c"
     "c",
     "c"},
    {"OSC to ST in UTF-8",
     "\x1b]0;title\xc2\x9c"
     "d",
     "d"},
    {"OSC in UTF-8 to ESC \\",
     "\xc2\x9d"
     "0;t\x1b\\e",
     "e"},
    {"U+00DC in an OSC is no ST",
     "\x1b]0;\xc3\x9c"
     "x\x07"
     "f",
     "f"},
    {"8-bit DCS answer",
     "\x90"
     "1$r0m\x9c"
     "g",
     "g"},
    {"8-bit APC, PM, SOS",
     "\x9f"
     "a\x9c\x9e"
     "b\x9c\x98"
     "c\x9ch",
     "h"},
    {"8-bit X10 mouse report", "\x9bM !!i", "i"},
    {"other C1 controls dropped",
     "\x84\x85\x8e\x9c"
     "j",
     "j"},
    {"other C1 controls in UTF-8 dropped",
     "\xc2\x85\xc2\x9c"
     "k",
     "k"},
    {"8-bit CSI alone is no key", "\x9b", ""},
    {"8-bit DCS alone is no key", "\x90", ""},
};

const Case kUtf8[] = {
    {"e acute", "\xc3\xa9", "\x82"},
    {"sharp s", "\xc3\x9f", "\xe1"},
    {"beta as sharp s", "\xce\xb2", "\xe1"},
    {"box line", "\xe2\x94\x80", "\xc4"},
    {"pound sign", "\xc2\xa3", "\x9c"},
    {"no CP437 code: euro",
     "\xe2\x82\xac"
     "a",
     "a"},
    {"no CP437 code: emoji",
     "\xf0\x9f\x98\x80"
     "a",
     "a"},
    {"smiley would read as a control",
     "\xe2\x98\xba"
     "a",
     "a"},
    {"overlong slash",
     "\xc0\xaf"
     "a",
     "a"},
    {"overlong 3-byte",
     "\xe0\x80\xaf"
     "a",
     "a"},
    {"surrogate",
     "\xed\xa0\x80"
     "a",
     "a"},
    {"beyond U+10FFFF",
     "\xf4\x90\x80\x80"
     "a",
     "a"},
    {"lone continuation",
     "\x80\xbf"
     "a",
     "a"},
    {"truncated then ASCII",
     "\xc3"
     "a",
     "a"},
    {"truncated then Esc", "\xe2\x94\x1b[A", "\0H"s},
    {"truncated at the end", "\xe2\x94", ""},
    {"invalid lead bytes",
     "\xf5\xff\xfe"
     "a",
     "a"},
};

// The terminal's answers to the start-up questions (xterm's exactly; libvterm's and tmux's
// forms), around typed keys.
const std::string kXtermAnswers =
    "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1b[?2026;0$y"
    "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
const Case kReplies[] = {
    {"xterm's answers between keys", "a" + kXtermAnswers + "b", "ab"},
    {"libvterm's answers",
     "\x1bP1$r38:5:130m\x1b\\\x1bP1$r38:2:1:2:3m\x1b\\\x1b[?2026;0$y\x1b[?1;2c", ""},
    {"tmux's DA1 between arrows", "\x1b[A\x1b[?1;2c\x1b[B", "\0H\0P"s},
    {"DECRQM answer", "\x1b[?2026;2$yc", "c"},
    {"invalid request answer", "\x1bP0$r\x1b\\d", "d"},
    {"cursor shape answer", "\x1bP1$r2 q\x1b\\e", "e"},
};

void RunTable(const Case* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        EXPECT_EQ(Decode(cases[i].input), cases[i].keys) << cases[i].name;
    }
}

TEST(KeyDecoder, KeySequences) {
    RunTable(kSequences, std::size(kSequences));
}
TEST(KeyDecoder, PlainBytes) {
    RunTable(kPlainBytes, std::size(kPlainBytes));
}
TEST(KeyDecoder, EscAndAlt) {
    RunTable(kEscapes, std::size(kEscapes));
}
TEST(KeyDecoder, UnknownSequencesDroppedWhole) {
    RunTable(kGarbage, std::size(kGarbage));
}
TEST(KeyDecoder, TypedUtf8) {
    RunTable(kUtf8, std::size(kUtf8));
}
TEST(KeyDecoder, C1ControlsAsTheir7BitForms) {
    RunTable(kC1Controls, std::size(kC1Controls));
}

TEST(KeyDecoder, TerminalAnswersAreNeverKeys) {
    RunTable(kReplies, std::size(kReplies));
}

// Every split point of every sequence and answer, with a silence shorter than the Esc delay
// between the two reads, gives the same keys as the whole sequence.
TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    std::vector<Case> cases(std::begin(kSequences), std::end(kSequences));
    cases.insert(cases.end(), std::begin(kReplies), std::end(kReplies));
    for (const Case& c : cases) {
        for (size_t cut = 1; cut < c.input.size(); ++cut)
            EXPECT_EQ(DecodeWithPause(c.input, cut, 24, 25), c.keys) << c.name << " cut at " << cut;
    }
}

// An answer cut by a pause longer than the Esc delay (over ssh, say) is still dropped whole, at
// every cut, except right after a bare introducer (ESC, ESC P, ESC [ ...), which is a key.
TEST(KeyDecoder, AnswerCutByAPauseIsNeverKeys) {
    const auto bareIntroducerBefore = [](const std::string& input, size_t cut) {
        if (input[cut - 1] == '\x1b') return input[cut] != '\\';  // ST's ESC waits for its '\\'
        return cut >= 2 && input[cut - 2] == '\x1b' && input[cut - 1] != '\\';
    };
    for (const Case& c : kReplies) {
        for (size_t cut = 1; cut < c.input.size(); ++cut) {
            if (bareIntroducerBefore(c.input, cut)) continue;
            EXPECT_EQ(DecodeWithPause(c.input, cut, 40), c.keys) << c.name << " cut at " << cut;
        }
    }
}

// While the answers are expected (the questions are out, DA1's answer not yet in), a pause right
// after an introducer too leaves the answer whole: a late answer never becomes typed text.
TEST(KeyDecoder, AnswerCutAfterItsIntroducerWhileExpected) {
    const std::string answers[] = {
        kXtermAnswers, "\x1b[?1;2c", "\x1bP0$r\x1b\\", "\x1bP1$r2 q\x1b\\",
        "\x1bP1$r38:5:130m\x1b\\\x1bP1$r38:2:1:2:3m\x1b\\\x1b[?2026;0$y\x1b[?1;2c"};
    for (const std::string& answer : answers) {
        for (size_t cut = 1; cut < answer.size(); ++cut) {
            EXPECT_EQ(DecodeWithPause("a" + answer + "b", cut + 1, 200, 25, true), "ab")
                << testing::PrintToString(answer) << " cut at " << cut;
        }
    }
}

// While answers are expected, what a bare introducer and a pause turn out to be.
TEST(KeyDecoder, BareIntroducerWhileAnswersAreExpected) {
    const struct {
        const char* name;
        std::string first, then;
        std::string keys;
    } cases[] = {
        {"Esc, then a key", "\x1b", "x", "\x1bx"},
        {"Esc, then Esc", "\x1b", "\x1b", "\x1b\x1b"},
        {"ESC [, then a key: Alt-[", "\x1b[", "x", "\0\x1ax"s},
        {"ESC P, then a key: Alt-P", "\x1bP", "x", "\0\x19x"s},
        {"Esc alone: Esc after the answer wait", "\x1b", "", "\x1b"},
        {"ESC ], then a key: no answer begins so", "\x1b]", "x", "\0\x1bx"s},
    };
    for (const auto& c : cases) {
        Fed d;
        Start(d, 25);
        d.decoder.answersExpected = true;
        for (char b : c.first)
            Byte(d, static_cast<uint8_t>(b));
        Silence(d, 200);
        EXPECT_FALSE(!d.keys.empty() && c.first != "\x1b]") << c.name;
        for (char b : c.then)
            Byte(d, static_cast<uint8_t>(b));
        Silence(d, 1000);
        EXPECT_EQ(TakeKeys(d), c.keys) << c.name;
    }
    // Once they are no longer expected, an Esc waiting past the Esc delay comes at once.
    Fed d;
    Start(d, 25);
    d.decoder.answersExpected = true;
    Byte(d, 0x1b);
    Silence(d, 200);
    EXPECT_FALSE(!d.keys.empty());
    StopExpecting(d);
    EXPECT_EQ(TakeKeys(d), "\x1b");
}

// From a terminal, Enter sends CR and LF is Ctrl-J; a terminal in newline mode sends CR LF.
TEST(KeyDecoder, LineFeedFromATerminalIsCtrlJ) {
    const struct {
        std::string input, keys;
    } cases[] = {{"\n", "\n"},
                 {"\r", "\r"},
                 {"\r\n", "\r"},
                 {"\r|\n", "\r\n"},
                 {"a\nb\n\n", "a\nb\n\n"}};  // | : a pause between keys
    for (const auto& c : cases) {
        Fed d;
        Start(d, 25);
        d.decoder.lineFeedIsEnter = false;
        for (char b : c.input) {
            if (b == '|') {
                Silence(d, 1);
            } else {
                Byte(d, static_cast<uint8_t>(b));
            }
        }
        EXPECT_EQ(TakeKeys(d), c.keys) << testing::PrintToString(c.input);
    }
}

// From a telnet caller CR LF is one Enter even with a pause between its bytes, LF alone is Enter;
// from a terminal a pause makes CR and LF two keys; a CR the device says stood alone (telnet's
// CR NUL) is followed by an LF of its own. | : a pause, ^ : the CR stood alone.
TEST(KeyDecoder, LineEndsFromATelnetCallerAndATerminal) {
    const struct {
        bool telnet;
        std::string input, keys;
    } cases[] = {
        {true, "\r\n", "\r"},      {true, "\r|\n", "\r"},
        {true, "\n", "\r"},        {true, "\r", "\r"},
        {true, "\r|a\n", "\ra\r"}, {true, "\r\r|\n\n", "\r\r\r"},
        {false, "\r\n", "\r"},     {false, "\r|\n", "\r\n"},
        {false, "\n", "\n"},       {false, std::string("\r\0", 2), "\r\0\3"s},
        {true, "\r^\n", "\r\r"},   {true, "\r^|\n", "\r\r"},
        {true, "\r^\r\n", "\r\r"}, {false, "\r^\n", "\r\n"},
    };
    for (const auto& c : cases) {
        Fed d;
        Start(d, 25);
        d.decoder.lineFeedIsEnter = c.telnet;
        d.decoder.crLfSpansPauses = c.telnet;
        for (char b : c.input) {
            if (b == '|') {
                Silence(d, 500);
            } else if (b == '^') {
                console::input::EndLineAtCr(d.decoder);
            } else {
                Byte(d, static_cast<uint8_t>(b));
            }
        }
        EXPECT_EQ(TakeKeys(d), c.keys) << c.telnet << " " << testing::PrintToString(c.input);
    }
}

TEST(KeyDecoder, LoneEscWaitsForSilenceThenComes) {
    Fed d;
    Start(d, 40);
    EXPECT_EQ(console::input::DecoderWaitMs(d.decoder), -1);
    Byte(d, 0x1b);
    EXPECT_FALSE(!d.keys.empty()) << "Esc delivered before the silence";
    EXPECT_EQ(console::input::DecoderWaitMs(d.decoder), 40);
    Silence(d, 15);
    Silence(d, 15);
    EXPECT_EQ(console::input::DecoderWaitMs(d.decoder), 10);
    EXPECT_FALSE(!d.keys.empty());
    Silence(d, 10);
    EXPECT_EQ(TakeOne(d), 27);
    EXPECT_EQ(console::input::DecoderWaitMs(d.decoder), -1);
    // A byte resets the silence: 30 ms, a byte of the sequence, 30 ms more is not yet settled.
    Byte(d, 0x1b);
    Silence(d, 30);
    Byte(d, '[');
    Silence(d, 30);
    EXPECT_FALSE(!d.keys.empty());
    Byte(d, 'B');
    EXPECT_EQ(TakeOne(d), 0);
    EXPECT_EQ(TakeOne(d), 80);
}

TEST(KeyDecoder, EndOfInputSettlesAnOpenEsc) {
    Fed d;
    Start(d, 25);
    for (uint8_t b : {uint8_t('a'), uint8_t(0x1b)})
        Byte(d, b);
    End(d);
    EXPECT_EQ(TakeOne(d), 'a');
    EXPECT_EQ(TakeOne(d), 27);
    EXPECT_EQ(TakeOne(d), -1);
}

// What each byte did, as its event says: a key queued, an answer carried whole (and left in no
// state of the decoder), the break key; nothing while a sequence is open.
TEST(KeyDecoder, EachByteSaysWhatItDid) {
    using console::input::DecodeEventKind;
    const struct {
        const char* name;
        std::string input;
        std::vector<DecodeEventKind> kinds;
        std::string keys;
    } cases[] = {
        {"a typed letter", "a", {DecodeEventKind::kKeys}, "a"},
        {"a cursor key at its final byte",
         "\x1b[A",
         {DecodeEventKind::kNone, DecodeEventKind::kNone, DecodeEventKind::kKeys},
         "\0H"s},
        {"the break key is no key",
         "a\x1c",
         {DecodeEventKind::kKeys, DecodeEventKind::kBreak},
         "a"},
        {"Esc and a control key in one byte",
         "\x1b\x03",
         {DecodeEventKind::kNone, DecodeEventKind::kKeys},
         "\x1b\x03"},
        {"Esc and the break key in one byte",
         "\x1b\x1c",
         {DecodeEventKind::kNone, DecodeEventKind::kBreak},
         "\x1b"},
        {"DA1's answer at its final byte",
         "\x1b[?62cx",
         {DecodeEventKind::kNone, DecodeEventKind::kNone, DecodeEventKind::kNone,
          DecodeEventKind::kNone, DecodeEventKind::kNone, DecodeEventKind::kAnswer,
          DecodeEventKind::kKeys},
         "x"},
        {"a DECRQSS answer at ST",
         "\x1bP1$r0m\x1b\\",
         {DecodeEventKind::kNone, DecodeEventKind::kNone, DecodeEventKind::kNone,
          DecodeEventKind::kNone, DecodeEventKind::kNone, DecodeEventKind::kNone,
          DecodeEventKind::kNone, DecodeEventKind::kNone, DecodeEventKind::kAnswer},
         ""},
    };
    for (const auto& c : cases) {
        Fed d;
        Start(d, 25);
        std::vector<DecodeEventKind> kinds;
        for (char b : c.input)
            kinds.push_back(Byte(d, static_cast<uint8_t>(b)).kind);
        EXPECT_EQ(kinds, c.kinds) << c.name;
        EXPECT_EQ(TakeKeys(d), c.keys) << c.name;
    }
    // The answer is the event's: its introducer and its text, the final byte included.
    Fed d;
    Start(d, 25);
    DecodeEvent e{};
    for (char b : std::string("\x1bP1$r0m\x1b\\"))
        e = Byte(d, static_cast<uint8_t>(b));
    ASSERT_EQ(e.kind, DecodeEventKind::kAnswer);
    EXPECT_EQ(e.answer.introducer, console::input::AnswerIntroducer::kDcs);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.answer.text), e.answer.length), "1$r0m");
    for (char b : std::string("\x1b[?62c"))
        e = Byte(d, static_cast<uint8_t>(b));
    ASSERT_EQ(e.kind, DecodeEventKind::kAnswer);
    EXPECT_EQ(e.answer.introducer, console::input::AnswerIntroducer::kCsi);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.answer.text), e.answer.length), "?62c");
}

// Reads with a silence between them: longer than the Esc delay (25 ms) settles what is open.
struct TimedCase {
    const char* name;
    std::vector<std::string> reads;
    int silenceMs;
    std::string keys;
};

const TimedCase kTimed[] = {
    {"Alt-] then a key",
     {"\x1b]", "a"},
     30,
     "\0\x1b"
     "a"s},
    {"string broken off by silence: keys after it kept", {"\x1bP1$r0;38", "xy"}, 30, "xy"},
    {"OSC broken off by silence", {"\x1b]0;tit", "\x1b[A"}, 30, "\0H"s},
    {"mouse report broken off", {"\x1b[M ", "ab"}, 30, "ab"},
    {"answers long after the keys", {"a", kXtermAnswers, "b"}, 1000, "ab"},
    {"answers late, split", {"a\x1bP1$r0;38:2:", ":1:2:3m\x1b\\b"}, 10, "ab"},
    // Longer than the Esc delay: an answer's rest is still awaited, a bare introducer is Alt.
    {"DECRQSS answer cut by a pause", {"\x1bP1$r", "0;38:2::1:2:3m\x1b\\a"}, 40, "a"},
    {"DECRQSS answer cut in ST", {"\x1bP1$r0m\x1b", "\\a"}, 40, "a"},
    {"DECRQSS answer in pieces", {"\x1bP1", "$r0;38:5", ":130m", "\x1b\\a"}, 40, "a"},
    {"DA1 cut by a pause", {"\x1b[?64;", "1;2cb"}, 40, "b"},
    {"DECRQM cut by a pause", {"\x1b[?2026;", "2$yc"}, 40, "c"},
    {"cut CSI answer, then a key", {"\x1b[?64;", "xy"}, 40, "xy"},
    {"cut DECRQSS answer, then a key", {"\x1bP1$r0;3", "\x1b[A"}, 40, "\0H"s},
    {"bare ESC P then a pause is Alt-P",
     {"\x1bP", "a"},
     40,
     "\0\x19"
     "a"s},
    {"bare ESC [ then a pause is Alt-[", {"\x1b[", "?"}, 40, "\0\x1a?"s},
    {"a cut answer's rest is awaited a second at most", {"\x1bP1$r0", "0m"}, 1000, "0m"},
};

TEST(KeyDecoder, SilenceBetweenReads) {
    for (const TimedCase& c : kTimed) {
        Fed d;
        Start(d, console::input::kDefaultEscDelayMs);
        for (size_t r = 0; r < c.reads.size(); ++r) {
            if (r > 0) Silence(d, c.silenceMs);
            for (char b : c.reads[r])
                Byte(d, static_cast<uint8_t>(b));
        }
        Silence(d, 1000);
        EXPECT_EQ(TakeKeys(d), c.keys) << c.name;
    }
}

TEST(KeyDecoder, EscDelayFromEnvironmentText) {
    const struct {
        const char* text;
        int ms;
    } cases[] = {
        {nullptr, 25},           {"", 25},    {"100", 100}, {"5", 10},    {"0", 10}, {"501", 500},
        {"99999999999999", 500}, {"abc", 25}, {"-50", 25},  {"40ms", 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(console::input::EscDelayFromText(c.text), c.ms) << (c.text ? c.text : "(null)");
    }
    // A number sets the wait whatever the link; garbage leaves it to the link.
    for (const char* text : {"100", "0", "99999999999999"})
        EXPECT_TRUE(console::input::EscDelayGiven(text)) << text;
    for (const char* text : {static_cast<const char*>(nullptr), "", "abc", "-50", "40ms"})
        EXPECT_FALSE(console::input::EscDelayGiven(text)) << (text ? text : "(null)");
}

// Over a link the Esc wait follows the round trip; on a serial line the time a byte takes.
TEST(KeyDecoder, EscDelayFollowsTheLink) {
    const struct {
        int roundTripMs;
        int ms;
    } trips[] = {{-1, 100},  {0, 25},    {1, 27},    {20, 65},
                 {100, 225}, {237, 499}, {238, 500}, {5000, 500}};
    for (const auto& t : trips)
        EXPECT_EQ(console::input::EscDelayForRoundTrip(t.roundTripMs), t.ms) << t.roundTripMs;
    const struct {
        long baud;
        int ms;
    } speeds[] = {{0, 100},   {300, 158},   {1200, 58}, {2400, 41},
                  {9600, 29}, {115200, 25}, {110, 388}};
    for (const auto& s : speeds)
        EXPECT_EQ(console::input::EscDelayForBaud(s.baud), s.ms) << s.baud;
}

}  // namespace
