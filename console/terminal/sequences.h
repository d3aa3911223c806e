// What the terminal device sends, by name: every sequence of a frame and every mode it turns on
// and off, and the record that holds one dialect's forms of them with its named properties. The
// rows themselves, one a dialect, are in dialects.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal/terminal_capabilities.h"

namespace console {

enum class Sequence : uint8_t {
    kCursorPlace,        // CUP row;column, either left out when 1
    kCursorUp,           // CUU n (stops at a region's top margin)
    kCursorDown,         // CUD n (stops at its bottom margin)
    kCursorForward,      // CUF n
    kCursorBack,         // CUB n
    kColumnAbsolute,     // CHA column: also after a glyph of uncertain width
    kCarriageReturn,     // CR: column 1 of the same row
    kBackspace,          // BS: one column back, never from column 1 or past column 80
    kEraseCharacters,    // ECH n: spaces in the SGR background in force, the cursor stays
    kScrollRegion,       // DECSTBM top;bottom: homes the cursor
    kRegionReset,        // DECSTBM without parameters, inside a frame: homes the cursor too
    kScrollMargins,      // DECSLRM left;right, only while DECLRMM is set: homes the cursor
    kMarginsReset,       // DECSLRM without parameters: the full width again, the cursor home
    kLineFeed,           // LF at the region's bottom: scrolls it up
    kReverseIndex,       // RI at the region's top: scrolls it down
    kCursorSave,         // DECSC: the cursor's place, the SGR and the character set
    kCursorRestore,      // DECRC: all three as DECSC saved them
    kHomeClear,          // CUP home and ED 2, in the SGR in force (reset first)
    kSgr,                // SGR parameters
    kForeground16,       // SGR parameter 30-37: ANSI colour digit follows
    kForegroundBright,   // 90-97: the bright half, never bold
    kBackground16,       // 40-47
    kForegroundIndexed,  // 38;5;n
    kBackgroundIndexed,  // 48;5;n
    kForegroundRgb,      // 38;2;r;g;b
    kBackgroundRgb,      // 48;2;r;g;b
    kBell,               // BEL: the PC's beep
    // SGR 0 as the first parameter, where bright is bold and only a reset takes bold off.
    kIntensityReset,
    // DL n and IL n at the region's top: its rows move up or down by n inside the margins, the
    // exposed ones in the SGR background in force. Where LF and RI do not scroll a region.
    kDeleteLines,
    kInsertLines,
    // EL: the cursor's cell to the row's end in the SGR in force (ANSI.SYS's whole attribute),
    // the cursor stays. The way to change the screen's last cell without writing a glyph there,
    // which scrolls terminals that wrap at once and ignore their wrap switch.
    kEraseLine,
    // XTSAVE of mode 1036, sent once before its first set: saved again later, xterm would keep our
    // setting instead of the user's, and a restore with nothing saved turns the mode off.
    kMetaSendsEscapeSave,
};
constexpr int kSequenceCount = static_cast<int>(Sequence::kMetaSendsEscapeSave) + 1;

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
constexpr int kModeCount = static_cast<int>(Mode::kHiddenCursor) + 1;

// A sequence is what comes before its parameters and what comes after them; parameters are
// decimal, joined by ';'. An empty start: the dialect lacks the sequence, and the renderer goes
// another way, which the cost search sees as that way's price (SequenceBytes gives kUnavailable):
// - no CHA, CUU/CUD or CUF/CUB: the cursor moves by the forms that are there, at last by CUP;
// - no ECH: runs of spaces are written as spaces;
// - no DECSC/DECRC: the frame ends with a move to the cursor's place;
// - no 256-colour or 24-bit SGR form: the colour mode falls back to the 16 SGR colours.
// Where the dialects part ways in more than a price (block scrolls, margins, bright as bold, the
// C0 controls as moves), the record says so by a named property, checked against its forms.
struct SequenceForm {
    std::string_view start;
    std::string_view end;
};
// A mode is the string that sets it and the one that resets it; the way out sends the resets.
// An empty set string: the renderer builds it with parameters, or the dialect lacks the mode and
// it is never sent.
struct ModeForm {
    std::string_view on;
    std::string_view off;
};

// One row of a dialect's table. Each names its sequence or mode, so that the order is checked.
struct SequenceRow {
    Sequence sequence;
    SequenceForm form;
};
struct ModeRow {
    Mode mode;
    ModeForm form;
};

// Everything a dialect sends and what it can do: another terminal is another record.
struct Dialect {
    OutputDialect dialect;
    SequenceRow sequences[kSequenceCount];  // in Sequence's order
    ModeRow modes[kModeCount];              // in Mode's order, which is the way out's order too
    bool codePage437;   // every cell as its code page 437 byte, one byte a cell: the PC's kind
    bool brightIsBold;  // the bright foreground is SGR 1, which only SGR 0 takes off
    bool controlsMove;  // CR, BS and LF move the cursor (elsewhere drawn as glyphs or passed over)
    bool hasScrollRegion;  // DECSTBM: rows scroll as a block
    bool scrollsByLines;   // in the region by DL and IL at its top, not by LF and RI at its edges
    bool hasMargins;       // DECSLRM under DECLRMM, once the terminal answers that it has them
    bool canBeProbed;      // asked at start; elsewhere the questions would show as junk
    // What the capability record starts from: within a dialect, terminals differ (kitty fills
    // erased cells but not the rows a scroll brings in), and the names narrow it per terminal.
    bool fillsOnErase;   // ECH and EL fill with the SGR background in force
    bool fillsOnScroll;  // so do the rows an LF, RI, DL or IL brings into a region
};

}  // namespace console
