// The dialect from what is known about the terminal: names the boards and their callers' terminals
// use, the locale, a door's word, and a setting that forces either way.
#include "console/terminal/link/output_dialect.h"

#include <string_view>

#include "console/cp437/ascii.h"

namespace console::link {
namespace {

// Terminal types of the PC's kind, as TERM or a telnet caller's TTYPE gives them (compared in
// small letters). ansi-bbs is what boards and door drivers set; the terminfo names of ANSI.SYS
// and its kin; what SyncTERM, NetRunner and MagiTerm report; plain "ansi", which boards and
// the BBS terminals report, and which no xterm-class terminal sets.
constexpr std::string_view kPcNames[] = {
    "ansi",      "ansi-bbs", "ansibbs",   "bbs-ansi", "ansi.sys", "ansi.sys-old",
    "ansi.sysk", "ansisys",  "nansi.sys", "nansisys", "pcansi",   "pc-ansi",
    "syncterm",  "cterm",    "netrunner", "magiterm",
};
// Names whose variants (pcansi-25, pcansi-m, syncterm-256color) are the same terminal.
constexpr std::string_view kPcPrefixes[] = {"pcansi-", "syncterm-", "ansi-bbs-"};

// Of those, the names of SyncTERM's CTerm.
constexpr std::string_view kCtermNames[] = {"syncterm", "cterm"};
constexpr std::string_view kCtermPrefixes[] = {"syncterm-"};

constexpr std::string_view kCp437Charsets[] = {"ibm437", "cp437", "437", "ibm-437", "cp-437"};

// The name in small letters, cut at its room; false when it is longer.
bool Lowered(const char* text, char (&out)[48], std::string_view& view) {
    if (text == nullptr) return false;
    int n = 0;
    for (; text[n] != '\0'; ++n) {
        if (n == static_cast<int>(sizeof out)) return false;
        const char c = text[n];
        out[n] = AsciiLower(c);
    }
    view = std::string_view(out, static_cast<size_t>(n));
    return true;
}

}  // namespace

bool DialectFromText(const char* text, DialectChoice& choice) {
    char buffer[48];
    std::string_view t;
    if (!Lowered(text, buffer, t)) return false;
    if (t == "ansi-bbs" || t == "cp437") {
        choice = {OutputDialect::kAnsiBbs, false};
    } else if (t == "cterm") {
        choice = {OutputDialect::kCterm, false};
    } else if (t == "ascii") {
        choice = {OutputDialect::kAnsiBbs, true};
    } else if (t == "xterm") {
        choice = {OutputDialect::kXterm, false};
    } else {
        return false;
    }
    return true;
}

bool IsPcTerminalName(const char* term) {
    char buffer[48];
    std::string_view t;
    if (!Lowered(term, buffer, t)) return false;
    for (std::string_view name : kPcNames) {
        if (t == name) return true;
    }
    for (std::string_view prefix : kPcPrefixes) {
        if (t.starts_with(prefix)) return true;
    }
    return false;
}

bool IsCtermName(const char* term) {
    char buffer[48];
    std::string_view t;
    if (!Lowered(term, buffer, t)) return false;
    for (std::string_view name : kCtermNames) {
        if (t == name) return true;
    }
    for (std::string_view prefix : kCtermPrefixes) {
        if (t.starts_with(prefix)) return true;
    }
    return false;
}

bool IsCp437Charset(const char* codeset) {
    char buffer[48];
    std::string_view t;
    if (!Lowered(codeset, buffer, t)) return false;
    for (std::string_view name : kCp437Charsets) {
        if (t == name) return true;
    }
    return false;
}

DialectChoice ChooseDialect(const DialectClues& clues) {
    constexpr DialectChoice kToday{OutputDialect::kXterm, false};
    constexpr DialectChoice kPc{OutputDialect::kAnsiBbs, false};
    DialectChoice forced{};
    if (DialectFromText(clues.forced, forced)) return forced;
    if (clues.doorEmulation == 0) return {OutputDialect::kAnsiBbs, true};
    if (clues.doorEmulation > 0) return kPc;
    constexpr DialectChoice kCtermPc{OutputDialect::kCterm, false};
    if (clues.terminalType != nullptr && clues.terminalType[0] != '\0') {
        if (IsCtermName(clues.terminalType)) return kCtermPc;
        return IsPcTerminalName(clues.terminalType) ? kPc : kToday;
    }
    if (IsCtermName(clues.term)) return kCtermPc;
    if (IsPcTerminalName(clues.term) || IsCp437Charset(clues.codeset)) return kPc;
    return kToday;
}

}  // namespace console::link
