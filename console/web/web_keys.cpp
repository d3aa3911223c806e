// The page's key map, asked of the PC's own key tables: the page names a key as the browser
// does and gets the PC's codes back.
#include "console/web/dom_keys.h"

// The browser's name of key index, extended keys first and then control keys; null past the end.
extern "C" const char* WebKeyName(int index) {
    using namespace console::web;
    if (index >= 0 && index < kDomExtendedKeyCount) return kDomExtendedKeys[index].name;
    index -= kDomExtendedKeyCount;
    return index >= 0 && index < kDomControlKeyCount ? kDomControlKeys[index].name : nullptr;
}

// The key with the modifiers the event held: the page passes them as they are, 0 or 1 each.
extern "C" int WebKeyCode(int index, int shift, int alt, int ctrl) {
    return console::web::DomKeyCode(index, console::ModifierBits(shift != 0, alt != 0, ctrl != 0));
}

// Alt with the key that types character on a US keyboard: its scan code, or 0.
extern "C" int WebAltScanCode(int character) {
    return character > 0 && character < 128 ? console::AltScanCode(static_cast<char>(character))
                                            : 0;
}

// The name of the page's own key index (kPageKeys), null past the end, and its code.
extern "C" const char* WebPageKeyName(int index) {
    using namespace console::web;
    return index >= 0 && index < kPageKeyCount ? kPageKeys[index].name : nullptr;
}

extern "C" int WebPageKeyCode(int index) {
    using namespace console::web;
    return index >= 0 && index < kPageKeyCount ? kPageKeys[index].code : kDomNoKey;
}
