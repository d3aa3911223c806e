// The browser tests' oracle for the page's key map: the PC's key tables as JSON, with the
// browser's name of each key, the keys the page names itself and the page's own words, read
// straight from the tables the programs use.
//
//   web_key_table
#include <cstdio>

#include "console/model/key_codes.h"
#include "console/web/dom_keys.h"
#include "console/web/page_phrases.h"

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
    for (int i = 0; i < web::kPageKeyCount; ++i)
        std::printf("%s\"%s\":%d", i ? "," : "", web::kPageKeys[i].name, web::kPageKeys[i].code);
    // The words are plain ASCII without quotes or backslashes: written as they are.
    std::printf("},\"phrases\":{");
    for (int i = 0; i < web::kPagePhraseCount; ++i)
        std::printf("%s\"%s\":\"%s\"", i ? "," : "", web::kPagePhrases[i].name,
                    web::kPagePhrases[i].text);
    std::printf("}}\n");
}
