// Asking the terminal what it can do: the questions sent once at start, how long their answers
// are awaited, and what the answers mean for the capability record. TERM and COLORTERM
// under-report (xterm sets TERM=xterm and no COLORTERM, yet has direct colour), so the terminal
// is asked; one that does not answer keeps the guesses from the names.
#pragma once

#include <string_view>

#include "console/terminal/key_decoder.h"
#include "console/terminal/terminal_capabilities.h"

namespace console {

// In one burst: SGR 38;5;130 and DECRQSS of SGR (does an index come back?), SGR 38;2;1;2;3 and
// DECRQSS again (does the colour come back?), SGR reset, DECRQM of mode 2026 (synchronized
// output) and of mode 69 (left and right margins), and last DA1, which every terminal that
// answers anything answers: the answers that come before DA1's decide.
inline constexpr std::string_view kProbeQuestions =
    "\x1b[38;5;130m\x1bP$qm\x1b\\"
    "\x1b[38;2;1;2;3m\x1bP$qm\x1b\\"
    "\x1b[0m"
    "\x1b[?2026$p"
    "\x1b[?69$p"
    "\x1b[c";

constexpr int kDefaultProbeWaitMs = 100;
constexpr int kMaxProbeWaitMs = 1000;
// An answer cut by a pause while the probe is open is awaited at least until the probe's end.
static_assert(kReplyPauseMaxMs >= kMaxProbeWaitMs);

// QAX_PROBE_MS as text: null, empty or garbage gives the default; 0 or "off": do not ask;
// more than a second is a second.
int ProbeWaitFromText(const char* text);

// The capabilities once DA1's answer came. A DECRQSS answer that carries the 24-bit colour back
// means direct colour whatever the names said; one without it means no direct colour (an index
// carried back: 256 colours). No valid DECRQSS answer (a refusal, DCS 0 $ r, is none) leaves the
// names' colours. Synchronized output and left and right margins only where DECRQM said the
// mode is there.
TerminalCapabilities CapabilitiesFromAnswers(const TerminalCapabilities& guessed,
                                             const TerminalReplies& replies);

}  // namespace console
