// One record a dialect, as termbox2 keeps a table of capabilities a terminal: its forms of every
// sequence and mode (sequences.h), and its named properties, which the renderer, the names, the
// probe and the way out ask instead of guessing from a form that is missing. A terminal that
// speaks another dialect is another record, not another code path; one that speaks a dialect
// with a few changes is that record and its changes (WithChanges).
#pragma once

#include "console/terminal/sequences.h"

namespace console {

// xterm and today's terminals. The sequences are ECMA-48's unless a comment names xterm's
// control sequences (ctlseqs); the private modes, XTSAVE/XTRESTORE, DECSCUSR and the G0
// designation are as ctlseqs gives them, and mode 2026 is the synchronized output that terminals
// which hold frames answer DECRQM for.
inline constexpr Dialect kXtermDialect{
    .dialect = OutputDialect::kXterm,
    .sequences = {{Sequence::kCursorPlace, {"\x1b[", "H"}},
                  {Sequence::kCursorUp, {"\x1b[", "A"}},
                  {Sequence::kCursorDown, {"\x1b[", "B"}},
                  {Sequence::kCursorForward, {"\x1b[", "C"}},
                  {Sequence::kCursorBack, {"\x1b[", "D"}},
                  {Sequence::kColumnAbsolute, {"\x1b[", "G"}},
                  {Sequence::kCarriageReturn, {"\r", ""}},
                  {Sequence::kBackspace, {"\b", ""}},
                  {Sequence::kEraseCharacters, {"\x1b[", "X"}},
                  {Sequence::kScrollRegion, {"\x1b[", "r"}},  // DECSTBM, as ctlseqs gives it
                  {Sequence::kRegionReset, {"\x1b[r", ""}},
                  {Sequence::kScrollMargins, {"\x1b[", "s"}},  // DECSLRM, as ctlseqs gives it
                  {Sequence::kMarginsReset, {"\x1b[s", ""}},
                  {Sequence::kLineFeed, {"\n", ""}},
                  {Sequence::kReverseIndex, {"\x1bM", ""}},
                  {Sequence::kCursorSave, {"\x1b\x37", ""}},     // ESC 7, DECSC in ctlseqs
                  {Sequence::kCursorRestore, {"\x1b\x38", ""}},  // ESC 8, DECRC in ctlseqs
                  {Sequence::kHomeClear, {"\x1b[H\x1b[2J", ""}},
                  {Sequence::kSgr, {"\x1b[", "m"}},
                  {Sequence::kForeground16, {"3", ""}},
                  {Sequence::kForegroundBright, {"9", ""}},  // SGR 90-97, as ctlseqs gives them
                  {Sequence::kBackground16, {"4", ""}},
                  // The indexed and direct colour forms are as ctlseqs gives them.
                  {Sequence::kForegroundIndexed, {"38;5;", ""}},
                  {Sequence::kBackgroundIndexed, {"48;5;", ""}},
                  {Sequence::kForegroundRgb, {"38;2;", ""}},
                  {Sequence::kBackgroundRgb, {"48;2;", ""}},
                  {Sequence::kBell, {"\a", ""}},
                  {Sequence::kIntensityReset, {}},
                  {Sequence::kDeleteLines, {}},
                  {Sequence::kInsertLines, {}},
                  {Sequence::kEraseLine, {"\x1b[K", ""}},
                  {Sequence::kMetaSendsEscapeSave, {"\x1b[?1036s", ""}}},  // XTSAVE in ctlseqs
    .modes = {{Mode::kColours, {"", "\x1b[0m"}},
              // Dropping the region homes the cursor: save it around that, so the shell's prompt
              // appears at the program's cursor on its last screen.
              {Mode::kScrollRegion,
               {"",
                "\x1b"
                "7\x1b[r\x1b"
                "8"}},
              // Reset, the margins are the full width again.
              {Mode::kLeftRightMargins, {"\x1b[?69h", "\x1b[?69l"}},
              {Mode::kAutowrapOff, {"\x1b[?7l", "\x1b[?7h"}},
              {Mode::kDecGraphics, {"\x1b(0", "\x1b(B"}},
              {Mode::kSynchronizedOutput, {"\x1b[?2026h", "\x1b[?2026l"}},
              // The PC's cursor is a blinking underline (3), set only where the terminal said its
              // own shape: that one, not a guess, is given back (GiveBackCursorShape).
              {Mode::kCursorShape, {"\x1b[3 q", ""}},
              // XTRESTORE gives back the user's own setting, which kMetaSendsEscapeSave saved.
              {Mode::kMetaSendsEscape, {"\x1b[?1036h", "\x1b[?1036r"}},
              {Mode::kHiddenCursor, {"\x1b[?25l", "\x1b[?25h"}}},
    .codePage437 = false,
    .brightIsBold = false,
    .controlsMove = true,
    .hasScrollRegion = true,
    .scrollsByLines = false,
    .hasMargins = true,
    .canBeProbed = true,
    .fillsOnErase = true,
    .fillsOnScroll = true,
};

// The terminals bulletin-board callers use, as ANSI.SYS answers: CUP, CUU/CUD/CUF/CUB, ED 2, EL,
// SGR 0, 1, 30-37 and 40-47, the bright foreground as bold; no CHA, ECH, region or index, and no
// BS or CR, which ANSI art viewers draw as a glyph or pass over. Of the modes, colours and
// ANSI.SYS's own line wrap (its mode 7, set with '='), off so that the 2000th cell is drawn
// without the screen scrolling. Its erases and scrolls fill with the SGR in force.
inline constexpr Dialect kAnsiBbsDialect{
    .dialect = OutputDialect::kAnsiBbs,
    .sequences = {{Sequence::kCursorPlace, {"\x1b[", "H"}},
                  {Sequence::kCursorUp, {"\x1b[", "A"}},
                  {Sequence::kCursorDown, {"\x1b[", "B"}},
                  {Sequence::kCursorForward, {"\x1b[", "C"}},
                  {Sequence::kCursorBack, {"\x1b[", "D"}},
                  {Sequence::kColumnAbsolute, {}},
                  {Sequence::kCarriageReturn, {}},
                  {Sequence::kBackspace, {}},
                  {Sequence::kEraseCharacters, {}},
                  {Sequence::kScrollRegion, {}},
                  {Sequence::kRegionReset, {}},
                  {Sequence::kScrollMargins, {}},
                  {Sequence::kMarginsReset, {}},
                  {Sequence::kLineFeed, {}},
                  {Sequence::kReverseIndex, {}},
                  {Sequence::kCursorSave, {}},
                  {Sequence::kCursorRestore, {}},
                  {Sequence::kHomeClear, {"\x1b[H\x1b[2J", ""}},
                  {Sequence::kSgr, {"\x1b[", "m"}},
                  {Sequence::kForeground16, {"3", ""}},
                  {Sequence::kForegroundBright, {"1;3", ""}},
                  {Sequence::kBackground16, {"4", ""}},
                  {Sequence::kForegroundIndexed, {}},
                  {Sequence::kBackgroundIndexed, {}},
                  {Sequence::kForegroundRgb, {}},
                  {Sequence::kBackgroundRgb, {}},
                  {Sequence::kBell, {"\a", ""}},
                  {Sequence::kIntensityReset, {"0;", ""}},
                  {Sequence::kDeleteLines, {}},
                  {Sequence::kInsertLines, {}},
                  {Sequence::kEraseLine, {"\x1b[K", ""}},
                  {Sequence::kMetaSendsEscapeSave, {}}},
    .modes = {{Mode::kColours, {"", "\x1b[0m"}},
              {Mode::kScrollRegion, {}},
              {Mode::kLeftRightMargins, {}},
              {Mode::kAutowrapOff, {"\x1b[=7l", "\x1b[=7h"}},
              {Mode::kDecGraphics, {}},
              {Mode::kSynchronizedOutput, {}},
              {Mode::kCursorShape, {}},
              {Mode::kMetaSendsEscape, {}},
              {Mode::kHiddenCursor, {}}},
    .codePage437 = true,
    .brightIsBold = true,
    .controlsMove = false,
    .hasScrollRegion = false,
    .scrollsByLines = false,
    .hasMargins = false,
    .canBeProbed = false,
    .fillsOnErase = true,
    .fillsOnScroll = true,
};

// A dialect built on another: the base's record with the sequences and modes given in place of
// the base's, and its own name. The properties that follow from the changes are set after.
template <int SequenceChanges, int ModeChanges>
constexpr Dialect WithChanges(const Dialect& base, OutputDialect dialect,
                              const SequenceRow (&sequences)[SequenceChanges],
                              const ModeRow (&modes)[ModeChanges]) {
    Dialect d = base;
    d.dialect = dialect;
    for (const SequenceRow& row : sequences)
        d.sequences[static_cast<int>(row.sequence)] = row;
    for (const ModeRow& row : modes)
        d.modes[static_cast<int>(row.mode)] = row;
    return d;
}

// SyncTERM's CTerm, as cterm.txt documents it: ANSI-BBS with the extras that save bytes, DECSTBM
// and IL/DL, which act inside its margins (its LF is documented to scroll at the screen's last
// row only, and its RI not to scroll at all). It wraps at once too, and drops ANSI.SYS's
// CSI = 7 l unheard: its switch is the VT one, CSI ? 7 l (DECRST 7).
inline constexpr SequenceRow kCtermSequences[] = {
    {Sequence::kScrollRegion, {"\x1b[", "r"}},
    {Sequence::kRegionReset, {"\x1b[r", ""}},
    {Sequence::kDeleteLines, {"\x1b[", "M"}},
    {Sequence::kInsertLines, {"\x1b[", "L"}},
};
inline constexpr ModeRow kCtermModes[] = {
    // It saves the cursor with ANSI.SYS's CSI s / CSI u (no ESC 7 / ESC 8 in cterm.txt).
    {Mode::kScrollRegion, {"", "\x1b[s\x1b[r\x1b[u"}},
    {Mode::kAutowrapOff, {"\x1b[?7l", "\x1b[?7h"}},
};
inline constexpr Dialect kCtermDialect = [] {
    Dialect d = WithChanges(kAnsiBbsDialect, OutputDialect::kCterm, kCtermSequences, kCtermModes);
    d.hasScrollRegion = true;
    d.scrollsByLines = true;
    return d;
}();

// Indexed by OutputDialect.
inline constexpr const Dialect* kDialects[] = {&kXtermDialect, &kAnsiBbsDialect, &kCtermDialect};
static_assert(sizeof kDialects / sizeof kDialects[0] == kOutputDialects);

constexpr const Dialect& DialectOf(OutputDialect dialect) {
    return *kDialects[static_cast<int>(dialect)];
}

// The dialects of code page 437 terminals, one byte a cell.
constexpr bool IsPcDialect(OutputDialect dialect) {
    return DialectOf(dialect).codePage437;
}

constexpr const SequenceForm& Form(OutputDialect dialect, Sequence sequence) {
    return DialectOf(dialect).sequences[static_cast<int>(sequence)].form;
}
constexpr std::string_view ModeOn(OutputDialect dialect, Mode mode) {
    return DialectOf(dialect).modes[static_cast<int>(mode)].form.on;
}
constexpr std::string_view ModeOff(OutputDialect dialect, Mode mode) {
    return DialectOf(dialect).modes[static_cast<int>(mode)].form.off;
}

// Between two parameters of one sequence.
inline constexpr char kParameterSeparator = ';';

// A price no way of sending ever reaches, yet safe to add a few of.
constexpr int kUnavailable = 1 << 20;

// The bytes of the sequence with parameterBytes bytes of parameters (digits and separators).
constexpr int SequenceBytes(OutputDialect dialect, Sequence sequence, int parameterBytes = 0) {
    const SequenceForm& f = Form(dialect, sequence);
    if (f.start.empty()) return kUnavailable;
    return static_cast<int>(f.start.size() + f.end.size()) + parameterBytes;
}

// The checks of every record: its rows in order, and its properties true to its forms.
constexpr bool RowsInOrder(const Dialect& d) {
    for (int i = 0; i < kSequenceCount; ++i) {
        if (static_cast<int>(d.sequences[i].sequence) != i) return false;
    }
    for (int i = 0; i < kModeCount; ++i) {
        if (static_cast<int>(d.modes[i].mode) != i) return false;
    }
    return true;
}
constexpr bool HasForm(const Dialect& d, Sequence sequence) {
    return !d.sequences[static_cast<int>(sequence)].form.start.empty();
}
constexpr bool PropertiesMatchForms(const Dialect& d) {
    const bool region = HasForm(d, Sequence::kScrollRegion) && HasForm(d, Sequence::kRegionReset);
    const bool byLines = HasForm(d, Sequence::kDeleteLines) && HasForm(d, Sequence::kInsertLines);
    const bool byIndex = HasForm(d, Sequence::kLineFeed) && HasForm(d, Sequence::kReverseIndex);
    const bool margins = HasForm(d, Sequence::kScrollMargins) &&
                         HasForm(d, Sequence::kMarginsReset) &&
                         !d.modes[static_cast<int>(Mode::kLeftRightMargins)].form.on.empty();
    const bool controls = HasForm(d, Sequence::kCarriageReturn) &&
                          HasForm(d, Sequence::kBackspace) && HasForm(d, Sequence::kLineFeed);
    return d.brightIsBold == HasForm(d, Sequence::kIntensityReset) && d.controlsMove == controls &&
           d.hasScrollRegion == (region && (byLines || byIndex)) &&
           (!d.hasScrollRegion || d.scrollsByLines == !byIndex) && (!d.scrollsByLines || byLines) &&
           d.hasMargins == margins;
}
constexpr bool DialectsChecked() {
    for (int i = 0; i < kOutputDialects; ++i) {
        const Dialect& d = *kDialects[i];
        if (static_cast<int>(d.dialect) != i || !RowsInOrder(d) || !PropertiesMatchForms(d)) {
            return false;
        }
    }
    return true;
}
static_assert(DialectsChecked());

}  // namespace console
