// The two ASCII tests the console shares, for bytes from the terminal, names from the
// environment and the keys typed with Alt: a decimal digit, and a capital letter brought to small.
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
