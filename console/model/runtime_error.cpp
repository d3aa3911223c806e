// The report of a failed file operation: "Runtime error NNN at XXXX:YYYY." and the exit.
#include "console/model/decimal.h"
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

}  // namespace

void ReportRuntimeError(int number, uint16_t segment, uint16_t offset) {
    constexpr std::string_view kLead = "Runtime error ";
    char text[64];
    char* out = text;
    for (char c : kLead)
        *out++ = c;
    const DecimalText digits = FormatDecimal(number, 3);
    for (char c : digits.View())
        *out++ = c;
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
