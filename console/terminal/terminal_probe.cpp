// What the terminal's answers to the start-up questions mean.
#include "console/terminal/terminal_probe.h"

#include <cstring>

namespace console {

int ProbeWaitFromText(const char* text) {
    if (text == nullptr || *text == '\0') return kDefaultProbeWaitMs;
    if (std::strcmp(text, "off") == 0) return 0;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return kDefaultProbeWaitMs;
        // Accumulation stops once value passes kMaxProbeWaitMs, so it peaks at 10009 and a long
        // number cannot overflow int. The loop still runs on to check the remaining characters, so
        // "5000x" gives the default, not the maximum.
        if (value <= kMaxProbeWaitMs) value = value * 10 + (*p - '0');
    }
    return value > kMaxProbeWaitMs ? kMaxProbeWaitMs : value;
}

TerminalCapabilities CapabilitiesFromAnswers(const TerminalCapabilities& guessed,
                                             const TerminalReplies& replies) {
    // Fields not assigned below, utf8 among them, keep their guess. The two mode flags are
    // overwritten even when no DECRQM answer came, so a guess alone never turns them on.
    TerminalCapabilities c = guessed;
    if (replies.directColourShown) {
        c.colours = ColourMode::kTrueColour;
    } else if (replies.statusReplies > 0) {
        c.colours = replies.indexedColourShown ? ColourMode::kIndexed256 : ColourMode::kSixteen;
    }
    // DECRQM's Ps: 1 set, 2 reset (both: the mode exists); 0 unknown, 3 and 4 permanent.
    c.synchronizedOutput = replies.synchronizedOutput == 1 || replies.synchronizedOutput == 2;
    c.leftRightMargins = replies.leftRightMargins == 1 || replies.leftRightMargins == 2;
    return c;
}

}  // namespace console
