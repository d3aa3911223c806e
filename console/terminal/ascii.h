// The two ASCII tests the rooms share, for bytes from the terminal and names from the
// environment: a decimal digit, and a capital letter brought to small. Beneath every room, like
// the capability record.
#pragma once

#include <cstdint>

namespace console {

constexpr bool IsAsciiDigit(uint8_t byte) {
    return byte >= '0' && byte <= '9';
}

// Only A-Z change: names are compared in ASCII, whatever the locale says.
constexpr char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace console
