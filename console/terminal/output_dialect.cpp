// The dialect from what is known about the terminal: its family's name (the capability room's
// table), the locale, a door's word, and a setting that forces either way.
#include "console/terminal/output_dialect.h"

#include <algorithm>
#include <string_view>

#include "console/cp437/ascii.h"
#include "console/terminal/dialects.h"

namespace console {
namespace {

constexpr std::string_view kCp437Charsets[] = {"ibm437", "cp437", "437", "ibm-437", "cp-437"};

// The dialect a terminal type's family calls for, where it is of the PC's kind.
bool PcDialectByName(const char* term, DialectChoice& choice) {
    const TerminalFamily* family = FamilyByName(term);
    if (family == nullptr || !DialectOf(family->dialect).codePage437) return false;
    choice = {family->dialect, false};
    return true;
}

}  // namespace

bool IsCp437Charset(const char* codeset) {
    if (codeset == nullptr) return false;
    std::string_view t = codeset;
    for (std::string_view name : kCp437Charsets) {
        if (t.size() == name.size() &&
            std::equal(t.begin(), t.end(), name.begin(),
                       [](char a, char b) { return AsciiLower(a) == b; })) {
            return true;
        }
    }
    return false;
}

DialectChoice ChooseDialect(const DialectClues& clues) {
    constexpr DialectChoice kToday{OutputDialect::kXterm, false};
    constexpr DialectChoice kPc{OutputDialect::kAnsiBbs, false};
    DialectChoice choice{};
    if (DialectFromWord(clues.forced, choice)) return choice;
    if (clues.doorEmulation == 0) return {OutputDialect::kAnsiBbs, true};
    if (clues.doorEmulation > 0) return kPc;
    if (clues.terminalType != nullptr && clues.terminalType[0] != '\0') {
        return PcDialectByName(clues.terminalType, choice) ? choice : kToday;
    }
    if (PcDialectByName(clues.term, choice)) return choice;
    return IsCp437Charset(clues.codeset) ? kPc : kToday;
}

}  // namespace console
