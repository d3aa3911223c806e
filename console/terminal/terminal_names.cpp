// The terminal-name checks: what TERM and COLORTERM say about colours, erases and scrolls, for
// terminals that do not answer when asked; and the capability record before any answer.
#include <string_view>

#include "console/terminal/dialects.h"
#include "console/terminal/terminal_capabilities.h"

namespace console {
namespace {

// What terminals do with the SGR background, by TERM prefix (the first that matches counts, so
// a longer name comes before its prefix). screen and tmux paint erased cells in the default
// colours, so they are not here; nor is a terminal nobody has looked at.
struct BackgroundFill {
    std::string_view prefix;
    bool erase;   // ECH and EL
    bool scroll;  // the rows an LF or RI brings into the region
};
constexpr BackgroundFill kBackgroundFills[] = {
    // kitty 0.26 fills erased cells but brings scrolled-in rows in its default background (its
    // terminfo has no bce).
    {"xterm-kitty", true, false},
    // xterm, and the many terminals that pass for it (Windows Terminal, VTE and Konsole by
    // default, Alacritty without its own terminfo)
    {"xterm", true, true},
    {"vte", true, true},
    {"alacritty", true, true},
    {"rxvt-unicode", true, true},
    {"foot", true, true},
    {"linux", true, true},
    // Their erases fill; what their scrolls bring in has not been seen, so those rows are drawn.
    {"wezterm", true, false},
    {"ms-terminal", true, false},
};

// Terminals that show 24-bit colour but neither set COLORTERM nor answer when asked: only their
// name tells. The name alone or with a terminfo suffix ("-256color").
constexpr std::string_view kDirectColourNames[] = {
    "st",  // st (stterm)
};

bool DirectColourByName(std::string_view term) {
    for (std::string_view name : kDirectColourNames) {
        if (term == name || (term.starts_with(name) && term.substr(name.size()).starts_with('-')))
            return true;
    }
    return false;
}

const BackgroundFill* FillFor(const char* term) {
    const std::string_view t = term != nullptr ? term : "";
    for (const BackgroundFill& f : kBackgroundFills) {
        if (t.starts_with(f.prefix)) return &f;
    }
    return nullptr;
}

}  // namespace

ColourMode ColourModeFor(const char* term, const char* colorTerm) {
    const std::string_view t = term != nullptr ? term : "";
    const std::string_view ct = colorTerm != nullptr ? colorTerm : "";
    // screen 4.x misreads 24-bit colour codes, whatever COLORTERM says.
    if ((ct == "truecolor" || ct == "24bit") && !t.starts_with("screen")) {
        return ColourMode::kTrueColour;
    }
    // terminfo's -direct entries (xterm-direct, kitty-direct) are the direct-colour ones.
    if (t.ends_with("-direct") && !t.starts_with("screen")) return ColourMode::kTrueColour;
    if (DirectColourByName(t)) return ColourMode::kTrueColour;
    return t.ends_with("256color") ? ColourMode::kIndexed256 : ColourMode::kSixteen;
}

bool BackgroundEraseFor(const char* term) {
    const BackgroundFill* f = FillFor(term);
    return f != nullptr && f->erase;
}

bool BackgroundScrollFor(const char* term) {
    const BackgroundFill* f = FillFor(term);
    return f != nullptr && f->scroll;
}

TerminalCapabilities CapabilitiesFor(DialectChoice choice, const char* term, const char* colorTerm,
                                     bool utf8) {
    const Dialect& row = DialectOf(choice.dialect);
    if (IsPcDialect(choice.dialect)) {
        // The fills are the dialect's own; no 2026.
        return TerminalCapabilities{.colours = ColourMode::kSixteen,
                                    .utf8 = false,
                                    .backgroundErase = row.fillsOnErase,
                                    .backgroundScroll = row.fillsOnScroll,
                                    .synchronizedOutput = false,
                                    .cursorShape = false,
                                    .dialect = choice.dialect,
                                    .leftRightMargins = false,
                                    .asciiOnly = choice.asciiOnly};
    }
    // The fills as the terminal's name narrows them; the cursor's shape only once the terminal
    // has said its own.
    return TerminalCapabilities{.colours = ColourModeFor(term, colorTerm),
                                .utf8 = utf8,
                                .backgroundErase = row.fillsOnErase && BackgroundEraseFor(term),
                                .backgroundScroll = row.fillsOnScroll && BackgroundScrollFor(term),
                                .synchronizedOutput = false,
                                .cursorShape = false,
                                .dialect = OutputDialect::kXterm,
                                .leftRightMargins = false,
                                .asciiOnly = false};
}

TerminalCapabilities CapabilitiesFromNames(const char* term, const char* colorTerm, bool utf8) {
    return CapabilitiesFor({OutputDialect::kXterm, false}, term, colorTerm, utf8);
}

}  // namespace console
