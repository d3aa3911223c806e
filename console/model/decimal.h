// Decimal numbers as text without allocation: the run-time error number, the form's date stamp,
// the parameters of escape sequences.
#pragma once

#include <charconv>
#include <string_view>

namespace console {

struct DecimalText {
    char text[24];
    int length;
    std::string_view View() const { return {text, static_cast<size_t>(length)}; }
};

// value in decimal with at least minDigits digits, zeros in front (after the sign, if any).
inline DecimalText FormatDecimal(long long value, int minDigits = 1) {
    DecimalText out{};
    unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    if (value < 0) out.text[out.length++] = '-';
    char digits[20];
    const int count =
        static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    if (minDigits > 20) minDigits = 20;
    for (int pad = count; pad < minDigits; ++pad)
        out.text[out.length++] = '0';
    for (int i = 0; i < count; ++i)
        out.text[out.length++] = digits[i];
    return out;
}

}  // namespace console
