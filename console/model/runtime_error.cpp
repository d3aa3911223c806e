// The report of a failed file operation: "Runtime error NNN at XXXX:YYYY." and the exit.
#include "console/model/model.h"

namespace console {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Appends value as four upper-case hex digits.
char* PutHex4(char* out, uint16_t value) {
    for (int shift = 12; shift >= 0; shift -= 4)
        *out++ = kHexDigits[(value >> shift) & 0xF];
    return out;
}

// Appends number with at least three digits (zeros in front); a sign if negative.
char* PutNumber3(char* out, int number) {
    long long magnitude = number;
    if (magnitude < 0) {
        *out++ = '-';
        magnitude = -magnitude;
    }
    char digits[12];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    while (count < 3)
        digits[count++] = '0';
    while (count > 0)
        *out++ = digits[--count];
    return out;
}

}  // namespace

void ReportRuntimeError(int number, uint16_t segment, uint16_t offset) {
    constexpr std::string_view kLead = "Runtime error ";
    char text[64];
    char* out = text;
    for (char c : kLead)
        *out++ = c;
    out = PutNumber3(out, number);
    for (char c : std::string_view(" at "))
        *out++ = c;
    out = PutHex4(out, segment);
    *out++ = ':';
    out = PutHex4(out, offset);
    for (char c : std::string_view(".\r\n"))
        *out++ = c;
    WriteText(std::string_view(text, static_cast<size_t>(out - text)));
    EndProgram(number);
}

}  // namespace console
