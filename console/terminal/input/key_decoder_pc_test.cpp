// Keys from terminals of the PC's kind (SyncTERM, NetRunner, ANSI.SYS-era terminal programs):
// their ANSI-BBS sequences, code page 437 bytes typed as they are, doorway mode's NUL and scan
// code; and what the same bytes mean from today's terminals.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal/input/key_decoder.h"

namespace {

using namespace std::string_literals;

// The keys the events hand out, as the PC's bytes: the code, and after a 0 the scan code.
void AddKeys(std::string& keys, const console::input::DecodeEvent& e) {
    for (int i = 0; i < e.keyCount; ++i) {
        keys += static_cast<char>(e.keys[i].code);
        if (e.keys[i].code == 0) keys += static_cast<char>(e.keys[i].scanCode);
    }
}

std::string Decode(const std::string& input, bool cp437Input) {
    console::input::KeyDecoder d;
    console::input::StartDecoder(d, console::input::kDefaultEscDelayMs);
    d.cp437Input = cp437Input;
    std::string keys;
    for (char c : input)
        AddKeys(keys, console::input::DecodeByte(d, static_cast<uint8_t>(c)));
    AddKeys(keys, console::input::DecodeSilence(d, 1000));
    return keys;
}

TEST(KeyDecoderPc, TerminalsOfThePcsKind) {
    const struct {
        const char* name;
        std::string input;
        std::string keys;
    } cases[] = {
        {"ANSI-BBS End, Insert, PgUp, PgDn", "\x1b[K\x1b[@\x1b[V\x1b[U", "\0O\0R\0I\0Q"s},
        {"ANSI-BBS Home and arrows", "\x1b[H\x1b[A\x1b[D", "\0G\0H\0K"s},
        {"typed code page 437 bytes", "\x81\xe1\xa5\xfe", "\x81\xe1\xa5\xfe"},
        {"a byte that would start UTF-8", "\xc3\xa9", "\xc3\xa9"},
        {"doorway: NUL and a scan code", "\0H\0P\0;"s, "\0H\0P\0;"s},
        {"doorway: a NUL alone", "\0"s, "\0\3"s},
        {"DEL and BS as Backspace", "\x7f\x08", "\x08\x08"},
        {"the break byte", "a\x1c", "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.input, true), c.keys) << c.name;
}

TEST(KeyDecoderPc, TodaysTerminalsKeepUtf8AndTheNullKey) {
    EXPECT_EQ(Decode("\xc3\xa9", false), "\x82");         // é typed in UTF-8 is the PC's 82h
    EXPECT_EQ(Decode("\0H"s, false), "\0\3H"s);           // a NUL is the null key, H a letter
    EXPECT_EQ(Decode("\x1b[K\x1b[V", false), "\0O\0I"s);  // the ANSI-BBS forms work anywhere
}

}  // namespace
