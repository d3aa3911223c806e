// Every mode the terminal device turns on, beside the string that turns it off again, in one
// table; the restore string of every way out is built from the resets, in the table's order.
// The renderer sends the sets, the tty's way out (tty/terminal_modes.cpp) the resets. The private
// modes (DECAWM 7, DECTCEM 25, DECLRMM 69, 1036), XTSAVE/XTRESTORE, DECSCUSR and the G0
// designation are as xterm's control sequences (ctlseqs) give them; mode 2026 is the
// synchronized output that terminals which hold frames answer DECRQM for.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal/terminal_capabilities.h"

namespace console::render {

enum class Mode : uint8_t {
    kColours,             // SGR colours of the last cell drawn
    kScrollRegion,        // DECSTBM while rows scroll as a block
    kLeftRightMargins,    // DECLRMM: DECSLRM may narrow a scroll to the text's columns
    kAutowrapOff,         // cell (80,25) must not scroll the screen
    kDecGraphics,         // G0 = DEC special graphics, for box lines outside UTF-8
    kSynchronizedOutput,  // the terminal holds the frame until its end
    kCursorShape,         // DECSCUSR
    kMetaSendsEscape,     // xterm: Alt+key as ESC and the key, not as the key with bit 7 set
    kHiddenCursor,        // no cursor flying across the screen while a frame is drawn
};

struct ModeStrings {
    Mode mode;
    std::string_view on;   // empty where the renderer builds it with parameters
    std::string_view off;  // what the way out sends
};

inline constexpr ModeStrings kModes[] = {
    {Mode::kColours, "", "\x1b[0m"},
    // Dropping the region homes the cursor: save it around that, so the shell's prompt appears at
    // the program's cursor on its last screen.
    {Mode::kScrollRegion, "",
     "\x1b"
     "7\x1b[r\x1b"
     "8"},
    // Reset, the margins are the full width again.
    {Mode::kLeftRightMargins, "\x1b[?69h", "\x1b[?69l"},
    {Mode::kAutowrapOff, "\x1b[?7l", "\x1b[?7h"},
    {Mode::kDecGraphics, "\x1b(0", "\x1b(B"},
    {Mode::kSynchronizedOutput, "\x1b[?2026h", "\x1b[?2026l"},
    // The PC's cursor is a blinking underline (3), set only where the terminal said its own
    // shape: that one, not a guess, is given back (GiveBackCursorShape).
    {Mode::kCursorShape, "\x1b[3 q", ""},
    // XTRESTORE gives back the user's own setting, which kSaveMetaSendsEscape saved.
    {Mode::kMetaSendsEscape, "\x1b[?1036h", "\x1b[?1036r"},
    {Mode::kHiddenCursor, "\x1b[?25l", "\x1b[?25h"},
};
static_assert(sizeof kModes / sizeof kModes[0] == static_cast<int>(Mode::kHiddenCursor) + 1);

constexpr const ModeStrings& ModeRow(Mode mode) {
    return kModes[static_cast<int>(mode)];
}
constexpr bool RowsInOrder() {
    for (int i = 0; i < static_cast<int>(sizeof kModes / sizeof kModes[0]); ++i) {
        if (static_cast<int>(kModes[i].mode) != i) return false;
    }
    return true;
}
static_assert(RowsInOrder());

// XTSAVE of mode 1036, sent once before its first set: saved again later, xterm would keep our
// setting instead of the user's, and a restore with nothing saved turns the mode off.
inline constexpr std::string_view kSaveMetaSendsEscape = "\x1b[?1036s";

constexpr std::string_view ModeOn(Mode mode) {
    return ModeRow(mode).on;
}
constexpr std::string_view ModeOff(Mode mode) {
    return ModeRow(mode).off;
}

// The modes a terminal of the PC's kind has: colours, and ANSI.SYS's own line wrap (its mode 7,
// set with '='), off so that the 2000th cell is drawn without the screen scrolling. The others
// (regions, private modes, character sets, cursor shape) it lacks, and is never sent.
inline constexpr ModeStrings kAnsiBbsModes[] = {
    {Mode::kColours, "", "\x1b[0m"},
    {Mode::kAutowrapOff, "\x1b[=7l", "\x1b[=7h"},
};
// CTerm wraps at once too, and drops ANSI.SYS's CSI = 7 l unheard: its switch is the VT one,
// CSI ? 7 l (cterm.txt, DECRST 7).
inline constexpr ModeStrings kCtermModes[] = {
    {Mode::kColours, "", "\x1b[0m"},
    // CTerm saves the cursor with ANSI.SYS's CSI s / CSI u (no ESC 7 / ESC 8 in cterm.txt).
    {Mode::kScrollRegion, "", "\x1b[s\x1b[r\x1b[u"},
    {Mode::kAutowrapOff, "\x1b[?7l", "\x1b[?7h"},
};

// Looked up by value, not by pointer: GCC's UBSan makes a pointer's test against null no
// constant expression, and the restore strings below are built at compile time.
template <int N>
constexpr std::string_view ModeString(const ModeStrings (&modes)[N], Mode mode, bool on) {
    for (const ModeStrings& m : modes) {
        if (m.mode == mode) return on ? m.on : m.off;
    }
    return {};
}
constexpr std::string_view PcModeString(OutputDialect dialect, Mode mode, bool on) {
    return dialect == OutputDialect::kCterm ? ModeString(kCtermModes, mode, on)
                                            : ModeString(kAnsiBbsModes, mode, on);
}
constexpr std::string_view ModeOn(OutputDialect dialect, Mode mode) {
    if (dialect == OutputDialect::kXterm) return ModeOn(mode);
    return PcModeString(dialect, mode, true);
}
constexpr std::string_view ModeOff(OutputDialect dialect, Mode mode) {
    if (dialect == OutputDialect::kXterm) return ModeOff(mode);
    return PcModeString(dialect, mode, false);
}

struct RestoreString {
    char bytes[96];
    int length;
    constexpr std::string_view View() const { return {bytes, static_cast<size_t>(length)}; }
};

constexpr RestoreString BuildRestoreString(OutputDialect dialect) {
    RestoreString s{};
    for (const ModeStrings& m : kModes) {
        for (char c : ModeOff(dialect, m.mode))
            s.bytes[s.length++] = c;
    }
    return s;
}
inline constexpr RestoreString kRestoreString = BuildRestoreString(OutputDialect::kXterm);
inline constexpr RestoreString kAnsiBbsRestoreString = BuildRestoreString(OutputDialect::kAnsiBbs);
inline constexpr RestoreString kCtermRestoreString = BuildRestoreString(OutputDialect::kCterm);

}  // namespace console::render
