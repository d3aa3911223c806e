// What the terminal is and can do, in one room: the record the renderer reads, the features a
// terminal of today's kind may have by name, each family of terminals a row that says which it
// has (found by its TERM name, or by its answer when asked who it is), and the record built from
// them before the terminal answers, after, and as the user corrects it. Every room of the terminal
// device (render, input, link, tty) may include this and asks it for properties, never which
// terminal it is; it includes none of them.
#pragma once

#include <cstdint>
#include <string_view>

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

// The features a terminal may have, one bit each, as QAX_TERMINAL_FEATURES names them.
using Features = uint8_t;
namespace feature {
inline constexpr Features k256 = 1 << 0;         // SGR 38;5 and 48;5
inline constexpr Features kRgb = 1 << 1;         // SGR 38;2 and 48;2
inline constexpr Features kBce = 1 << 2;         // ECH and EL fill with the SGR background
inline constexpr Features kScrollFill = 1 << 3;  // so do the rows a scroll brings in
inline constexpr Features kSync = 1 << 4;        // frames held by mode 2026
inline constexpr Features kMargins = 1 << 5;     // DECSLRM narrows a scroll to some columns
}  // namespace feature

struct FeatureName {
    Features feature;
    std::string_view name;
};
inline constexpr FeatureName kFeatureNames[] = {
    {feature::k256, "256"},   {feature::kRgb, "rgb"},
    {feature::kBce, "bce"},   {feature::kScrollFill, "scrollfill"},
    {feature::kSync, "sync"}, {feature::kMargins, "margins"},
};

// One family of terminals. A TERM pattern is names split by spaces, each the whole name, or with
// a trailing '*' any name that starts so; the first family that matches counts, so a longer name
// comes before its prefix. A family that answers XTVERSION (DCS > | text ST) is found by the
// start of its text too, whatever TERM says.
struct TerminalFamily {
    std::string_view name;
    std::string_view term;
    std::string_view identity;  // empty: not known to answer
    OutputDialect dialect;      // what its names call for
    Features has;
    Features lacks;  // never, whatever COLORTERM or a name's suffix say
};

inline constexpr TerminalFamily kTerminalFamilies[] = {
    // The PC's kind: the dialect is all they say. ansi-bbs is what boards and door drivers set;
    // plain "ansi" is what boards and the BBS terminals report, and no xterm-class terminal sets.
    {"board", "ansi ansi-bbs ansi-bbs-* ansibbs bbs-ansi", "", OutputDialect::kAnsiBbs, 0, 0},
    {"ANSI.SYS", "ansi.sys ansi.sys-old ansi.sysk ansisys nansi.sys nansisys", "",
     OutputDialect::kAnsiBbs, 0, 0},
    {"PC ANSI", "pcansi pcansi-* pc-ansi", "", OutputDialect::kAnsiBbs, 0, 0},
    {"SyncTERM", "syncterm syncterm-* cterm", "", OutputDialect::kCterm, 0, 0},
    {"NetRunner", "netrunner", "", OutputDialect::kAnsiBbs, 0, 0},
    {"MagiTerm", "magiterm", "", OutputDialect::kAnsiBbs, 0, 0},
    // Today's kind. kitty 0.26 fills erased cells but brings scrolled-in rows in its default
    // background (its terminfo has no bce).
    {"kitty", "xterm-kitty", "", OutputDialect::kXterm, feature::kBce, 0},
    // xterm (379 answers XTVERSION with "XTerm(379)"), and by name the many terminals that pass
    // for it (Windows Terminal, VTE and Konsole by default, Alacritty without its own terminfo).
    {"xterm", "xterm*", "XTerm(", OutputDialect::kXterm, feature::kBce | feature::kScrollFill, 0},
    {"VTE", "vte*", "", OutputDialect::kXterm, feature::kBce | feature::kScrollFill, 0},
    {"Alacritty", "alacritty*", "", OutputDialect::kXterm, feature::kBce | feature::kScrollFill, 0},
    {"urxvt", "rxvt-unicode*", "", OutputDialect::kXterm, feature::kBce | feature::kScrollFill, 0},
    {"foot", "foot*", "", OutputDialect::kXterm, feature::kBce | feature::kScrollFill, 0},
    {"Linux console", "linux*", "", OutputDialect::kXterm, feature::kBce | feature::kScrollFill, 0},
    // Their erases fill; what their scrolls bring in has not been seen, so those rows are drawn.
    {"WezTerm", "wezterm*", "", OutputDialect::kXterm, feature::kBce, 0},
    {"Windows Terminal", "ms-terminal*", "", OutputDialect::kXterm, feature::kBce, 0},
    // GNU screen erases in its default background, and 4.x misreads 24-bit colour codes.
    {"GNU screen", "screen*", "", OutputDialect::kXterm, 0, feature::kRgb},
    // tmux paints erased cells in the default colours (3.3a answers XTVERSION with "tmux 3.3a").
    {"tmux", "tmux*", "tmux ", OutputDialect::kXterm, 0, 0},
    // st shows 24-bit colour but neither sets COLORTERM nor answers when asked.
    {"st", "st st-*", "", OutputDialect::kXterm, feature::kRgb, 0},
};

// The family TERM (or a telnet caller's type, either may be null) names, case aside; null for
// none.
const TerminalFamily* FamilyByName(const char* term);
// The family whose XTVERSION text (what stands between DCS > | and ST) this is; null for none.
const TerminalFamily* FamilyByIdentity(std::string_view text);

// The features the record says, and the record with the features changed to these (the colour
// mode from the richest colour feature). Of a dialect, only those it has sequences for.
Features FeaturesOf(const TerminalCapabilities& c);
TerminalCapabilities WithFeatures(const TerminalCapabilities& c, Features features);

// The capabilities before the terminal has answered anything, from the dialect chosen. Of the
// PC's kind: what ANSI.SYS and its kin do (16 colours, code page 437 or ASCII, erases and scrolls
// in the SGR background, none of xterm's modes), whatever the names say. Today's kind: what the
// names (TERM and COLORTERM, or a telnet caller's type) say, in UTF-8 or the locale's
// look-alikes. Synchronized output only once the terminal reports it: no name promises it, and
// the 16 bytes a frame would cost terminals that ignore it are a tenth of a scroll. The probe's
// answers correct the latter (CapabilitiesFromAnswers).
TerminalCapabilities CapabilitiesFor(DialectChoice choice, const char* term, const char* colorTerm,
                                     bool utf8);
// From TERM and COLORTERM (either may be null).
ColourMode ColourModeFor(const char* term, const char* colorTerm);
// Whether the terminal that TERM names fills erased cells (ECH, EL) with the background colour in
// force. screen, tmux, dumb and unknown terminals do not.
bool BackgroundEraseFor(const char* term);
// Whether it fills the rows a scroll brings in with that colour too.
bool BackgroundScrollFor(const char* term);

// A terminal that said who it is has its family's erase and scroll fills whatever TERM said, and
// its family's colours where it did not answer the colour question (sgrAnswered).
TerminalCapabilities WithFamily(const TerminalCapabilities& c, const TerminalFamily& family,
                                bool sgrAnswered);

// The user's word on the features, QAX_TERMINAL_FEATURES: a comma list of +name and -name of
// kFeatureNames (a bare name is +name); an unknown name, or a word of neither form, is passed
// over. Applied last, over what the names and the answers said.
struct FeatureOverride {
    Features added;
    Features removed;
};
FeatureOverride FeatureOverrideFromText(const char* text);
TerminalCapabilities WithOverride(const TerminalCapabilities& c, FeatureOverride o);

// The dialect a QAX_DIALECT word forces ("ansi-bbs" or "cp437", "cterm", "ascii", "xterm", case
// aside); false for anything else.
bool DialectFromWord(const char* word, DialectChoice& choice);

}  // namespace console
