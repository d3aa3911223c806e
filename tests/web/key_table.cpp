// The browser tests' oracle for the page's key map: the PC's key tables as JSON, with the
// browser's name of each key, the page's key map as the module answers it (each key's code with
// each set of modifier bits, key_modifiers.h), the keys the page names itself and the page's own
// words, read straight from the tables the programs use.
//
//   web_key_table
#include <cstdio>

#include "console/model/key_codes.h"
#include "console/model/key_modifiers.h"
#include "console/web/dom_keys.h"

// What the module answers the page (web_keys.cpp and web_phrases.cpp, built in here too).
extern "C" const char* WebKeyName(int index);
extern "C" int WebKeyCode(int index, int shift, int alt, int ctrl);
extern "C" const char* WebPageKeyName(int index);
extern "C" int WebPageKeyCode(int index);
extern "C" const char* WebPhraseName(int index);
extern "C" const char* WebPhraseText(int index);

int main() {
    using namespace console;
    std::printf("{\"extended\":[");
    for (int i = 0; i < web::kDomExtendedKeyCount; ++i) {
        const ExtendedKeyCodes& codes = CodesOf(web::kDomExtendedKeys[i].key);
        std::printf("%s{\"key\":\"%s\",\"plain\":%d,\"shift\":%d,\"ctrl\":%d,\"alt\":%d}",
                    i ? "," : "", web::kDomExtendedKeys[i].name, codes.plain, codes.shift,
                    codes.ctrl, codes.alt);
    }
    std::printf("],\"alt\":[");
    bool first = true;
    for (const AltKeyCode& k : kAltKeyCodes) {
        if (k.character < ' ' || k.character == 0x7F) continue;  // the control keys: below
        std::printf("%s{\"character\":%d,\"scan\":%d}", first ? "" : ",", k.character, k.scanCode);
        first = false;
    }
    std::printf(
        "],\"control\":{\"enter\":%d,\"ctrlEnter\":%d,\"altEnter\":%d,\"esc\":%d,"
        "\"backspace\":%d,\"ctrlBackspace\":%d,\"altBackspace\":%d,\"backTab\":%d,"
        "\"altTab\":%d},\"page\":{",
        kEnter, kCtrlEnter, AltScanCode('\r'), kEsc, kBackspaceKey, kCtrlBackspace,
        AltScanCode('\x08'), kScanBackTab, AltScanCode('\t'));
    for (int i = 0; WebPageKeyName(i); ++i)
        std::printf("%s\"%s\":%d", i ? "," : "", WebPageKeyName(i), WebPageKeyCode(i));
    // The words are plain ASCII without quotes or backslashes: written as they are.
    std::printf("},\"map\":[");
    for (int i = 0; WebKeyName(i); ++i) {
        std::printf("%s{\"key\":\"%s\",\"codes\":[", i ? "," : "", WebKeyName(i));
        for (int bits = 0; bits <= kShiftBit + kAltBit + kCtrlBit; ++bits) {
            std::printf("%s%d", bits ? "," : "",
                        WebKeyCode(i, (bits & kShiftBit) != 0, (bits & kAltBit) != 0,
                                   (bits & kCtrlBit) != 0));
        }
        std::printf("]}");
    }
    std::printf("],\"phrases\":{");
    for (int i = 0; WebPhraseName(i); ++i)
        std::printf("%s\"%s\":\"%s\"", i ? "," : "", WebPhraseName(i), WebPhraseText(i));
    std::printf("}}\n");
}
