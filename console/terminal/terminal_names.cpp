// The terminal-name checks: what TERM and COLORTERM say about colours and erases, for terminals
// that do not answer when asked.
#include <string_view>

#include "console/terminal/terminal_capabilities.h"

namespace console {
namespace {

// Terminals whose erases and scrolls fill with the SGR background (TERM prefixes). screen and
// tmux paint erased cells in the default colours, so they are not here.
constexpr std::string_view kBackgroundEraseTerms[] = {
    "xterm",  // xterm, and the many terminals that pass for it (kitty as xterm-kitty, Windows
              // Terminal, VTE and Konsole by default)
    "vte",
    "alacritty",
    "wezterm",
    "foot",
    "ms-terminal",
    "linux",
};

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
    return t.ends_with("256color") ? ColourMode::kIndexed256 : ColourMode::kSixteen;
}

bool BackgroundEraseFor(const char* term) {
    const std::string_view t = term != nullptr ? term : "";
    for (std::string_view prefix : kBackgroundEraseTerms) {
        if (t.starts_with(prefix)) return true;
    }
    return false;
}

TerminalCapabilities CapabilitiesFromNames(const char* term, const char* colorTerm, bool utf8) {
    // The cursor's shape only once the terminal has said its own.
    return TerminalCapabilities{ColourModeFor(term, colorTerm), utf8, BackgroundEraseFor(term),
                                false, false};
}

}  // namespace console
