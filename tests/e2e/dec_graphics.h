// What libvterm shows for a character of the DEC special graphics set (its <= and >= are the
// slanted forms), for tests that read the ASCII-locale fallback back.
#pragma once

namespace e2e {

constexpr char32_t DecToUnicode(char c) {
    constexpr struct {
        char c;
        char32_t u;
    } kDec[] = {{'q', 0x2500}, {'x', 0x2502}, {'l', 0x250C}, {'k', 0x2510}, {'m', 0x2514},
                {'j', 0x2518}, {'t', 0x251C}, {'u', 0x2524}, {'w', 0x252C}, {'v', 0x2534},
                {'n', 0x253C}, {'a', 0x2592}, {'`', 0x25C6}, {'f', 0x00B0}, {'g', 0x00B1},
                {'y', 0x2A7D}, {'z', 0x2A7E}, {'{', 0x03C0}, {'}', 0x00A3}, {'~', 0x00B7}};
    for (const auto& d : kDec) {
        if (d.c == c) return d.u;
    }
    return 0;
}

}  // namespace e2e
