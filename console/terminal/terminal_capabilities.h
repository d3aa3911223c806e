// What the terminal can do, as one record the renderer reads: first guessed from TERM, COLORTERM
// and the locale, then corrected by what the terminal itself answers at start. Every room of the
// terminal device (render, input, link, tty) may include this; it includes none of them.
#pragma once

#include <cstdint>

namespace console {

enum class ColourMode : uint8_t { kSixteen, kIndexed256, kTrueColour };

// Which dialect's record (dialects.h) the terminal speaks.
enum class OutputDialect : uint8_t {
    kXterm,  // UTF-8 (or DEC line graphics) and xterm's cursor, erase, region and SGR sequences
    // Code page 437, one byte a cell, and ANSI.SYS's sequences: the terminals bulletin-board
    // callers use (SyncTERM, NetRunner, MagiTerm, a PC's terminal program).
    kAnsiBbs,
    // ANSI-BBS as SyncTERM's CTerm speaks it (known by its name alone: a terminal of the PC's
    // kind is never asked, its questions would show as junk there): its own line-wrap switch, and
    // the extras its documentation lists.
    kCterm,
};
constexpr int kOutputDialects = 3;

// The dialect, and whether the glyphs must keep to 7-bit ASCII (a door's caller on ASCII).
struct DialectChoice {
    OutputDialect dialect;
    bool asciiOnly;
    bool operator==(const DialectChoice&) const = default;
};

// Built by field name only (a positional list once put one field's value in the next one's).
struct TerminalCapabilities {
    ColourMode colours = ColourMode::kSixteen;
    bool utf8 = false;  // else DEC line graphics and ASCII look-alikes
    // Two facts, not one: kitty fills erased cells with the SGR background in force but leaves
    // the rows a scroll brings in in its own default background.
    bool backgroundErase = false;     // ECH and EL fill with the SGR background in force
    bool backgroundScroll = false;    // so do the rows an LF, RI, DL or IL brings into a region
    bool synchronizedOutput = false;  // frames are wrapped in mode 2026
    // The terminal said its own cursor shape, which the way out gives back: only then is the
    // PC's set.
    bool cursorShape = false;
    OutputDialect dialect = OutputDialect::kXterm;
    bool leftRightMargins = false;  // DECLRMM (DECRQM 69 answered): scrolls of some columns only
    bool asciiOnly = false;  // a PC dialect: ASCII look-alikes only, for a door's caller on ASCII
    bool operator==(const TerminalCapabilities&) const = default;
};

// terminal_names.cpp: the guesses from names alone.
// The capabilities before the terminal has answered anything, from the dialect chosen. Of the
// PC's kind: what ANSI.SYS and its kin do (16 colours, code page 437 or ASCII, erases and scrolls
// in the SGR background, none of xterm's modes), whatever the names say. Today's kind: what the
// names (TERM and COLORTERM, or a telnet caller's type) say, in UTF-8 or the locale's
// look-alikes. The probe's answers correct the latter (CapabilitiesFromAnswers).
TerminalCapabilities CapabilitiesFor(DialectChoice choice, const char* term, const char* colorTerm,
                                     bool utf8);
// From TERM and COLORTERM (either may be null).
ColourMode ColourModeFor(const char* term, const char* colorTerm);
// Whether the terminal that TERM names fills erased cells (ECH, EL) with the background colour in
// force. screen, tmux, dumb and unknown terminals do not.
bool BackgroundEraseFor(const char* term);
// Whether it fills the rows a scroll brings in with that colour too.
bool BackgroundScrollFor(const char* term);
// Today's terminal from its names alone (CapabilitiesFor with the xterm dialect). Synchronized
// output only once the terminal reports it: no name promises it, and the 16 bytes a frame would
// cost terminals that ignore it are a tenth of a scroll.
TerminalCapabilities CapabilitiesFromNames(const char* term, const char* colorTerm, bool utf8);

}  // namespace console
