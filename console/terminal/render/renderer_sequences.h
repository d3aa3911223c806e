// Every sequence the renderer sends, one row each and one column per output dialect, as termbox2
// keeps its capabilities: a terminal that speaks another dialect is another column, not another
// code path. The modes the device turns on and off are in the modes table (modes.h).
//
// Where each comes from: CUP, CUU, CUD, CUF, CUB, CHA, ECH, ED, EL, IL, DL, RI, SGR and the C0
// controls CR, BS, LF and BEL are ECMA-48's; DECSTBM, DECSLRM, DECSC and DECRC, the indexed and
// direct colour forms (SGR 38;5 / 48;5 and 38;2 / 48;2) and the bright colours (SGR 90-97) are
// as xterm's control sequences (ctlseqs) give them; the ANSI-BBS column keeps to what ANSI.SYS
// answers, and the CTerm column to what cterm.txt documents.
//
// A form is what comes before the parameters and what comes after them; parameters are decimal,
// joined by ';'. An empty form means the dialect lacks the sequence, and the renderer then goes
// another way, which the cost search sees as that way's price (SequenceBytes gives kUnavailable):
// - no CHA, CUU/CUD or CUF/CUB: the cursor moves by the forms that are there, at last by CUP;
// - no ECH: runs of spaces are written as spaces;
// - no DECSTBM (or neither LF/RI nor DL/IL inside it): no block scrolls, moved rows are drawn in
//   place;
// - no DECSLRM: scrolls take the full width;
// - no DECSC/DECRC: the frame ends with a move to the cursor's place;
// - no 256-colour or 24-bit SGR form: the colour mode falls back to the 16 SGR colours.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal/terminal_capabilities.h"

namespace console::render {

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
    // SGR 0 as the first parameter, where bright is bold and only a reset takes bold off;
    // absent where the bright half has a form of its own.
    kIntensityReset,
    // DL n and IL n at the region's top: its rows move up or down by n inside the margins, the
    // exposed ones in the SGR background in force. Where LF and RI do not scroll a region.
    kDeleteLines,
    kInsertLines,
    // EL: the cursor's cell to the row's end in the SGR in force (ANSI.SYS's whole attribute),
    // the cursor stays. The way to change the screen's last cell without writing a glyph there,
    // which scrolls terminals that wrap at once and ignore their wrap switch.
    kEraseLine,
};

struct SequenceForm {
    std::string_view start;  // empty: the dialect has no such sequence
    std::string_view end;
};

struct SequenceRow {
    Sequence sequence;
    SequenceForm forms[kOutputDialects];  // indexed by OutputDialect
};

// Columns: xterm and today's terminals; ANSI-BBS, ANSI.SYS's set (CUP, CUU/CUD/CUF/CUB, ED 2,
// EL, SGR 0, 1, 30-37, 40-47), bright foreground as bold; no CHA, ECH, region or index, and no BS
// or CR, which ANSI art viewers draw as a glyph or pass over; CTerm, ANSI-BBS with the extras
// cterm.txt lists that save bytes: DECSTBM, and IL/DL, which act inside its margins (its LF is
// documented to scroll at the screen's last row only, and its RI not to scroll at all).
inline constexpr SequenceRow kSequences[] = {
    {Sequence::kCursorPlace, {{"\x1b[", "H"}, {"\x1b[", "H"}, {"\x1b[", "H"}}},
    {Sequence::kCursorUp, {{"\x1b[", "A"}, {"\x1b[", "A"}, {"\x1b[", "A"}}},
    {Sequence::kCursorDown, {{"\x1b[", "B"}, {"\x1b[", "B"}, {"\x1b[", "B"}}},
    {Sequence::kCursorForward, {{"\x1b[", "C"}, {"\x1b[", "C"}, {"\x1b[", "C"}}},
    {Sequence::kCursorBack, {{"\x1b[", "D"}, {"\x1b[", "D"}, {"\x1b[", "D"}}},
    {Sequence::kColumnAbsolute, {{"\x1b[", "G"}, {}, {}}},
    {Sequence::kCarriageReturn, {{"\r", ""}, {}, {}}},
    {Sequence::kBackspace, {{"\b", ""}, {}, {}}},
    {Sequence::kEraseCharacters, {{"\x1b[", "X"}, {}, {}}},
    {Sequence::kScrollRegion, {{"\x1b[", "r"}, {}, {"\x1b[", "r"}}},
    {Sequence::kRegionReset, {{"\x1b[r", ""}, {}, {"\x1b[r", ""}}},
    {Sequence::kScrollMargins, {{"\x1b[", "s"}, {}, {}}},
    {Sequence::kMarginsReset, {{"\x1b[s", ""}, {}, {}}},
    {Sequence::kLineFeed, {{"\n", ""}, {}, {}}},
    {Sequence::kReverseIndex, {{"\x1bM", ""}, {}, {}}},
    {Sequence::kCursorSave, {{"\x1b\x37", ""}, {}, {}}},     // ESC 7
    {Sequence::kCursorRestore, {{"\x1b\x38", ""}, {}, {}}},  // ESC 8
    {Sequence::kHomeClear, {{"\x1b[H\x1b[2J", ""}, {"\x1b[H\x1b[2J", ""}, {"\x1b[H\x1b[2J", ""}}},
    {Sequence::kSgr, {{"\x1b[", "m"}, {"\x1b[", "m"}, {"\x1b[", "m"}}},
    {Sequence::kForeground16, {{"3", ""}, {"3", ""}, {"3", ""}}},
    {Sequence::kForegroundBright, {{"9", ""}, {"1;3", ""}, {"1;3", ""}}},
    {Sequence::kBackground16, {{"4", ""}, {"4", ""}, {"4", ""}}},
    {Sequence::kForegroundIndexed, {{"38;5;", ""}, {}, {}}},
    {Sequence::kBackgroundIndexed, {{"48;5;", ""}, {}, {}}},
    {Sequence::kForegroundRgb, {{"38;2;", ""}, {}, {}}},
    {Sequence::kBackgroundRgb, {{"48;2;", ""}, {}, {}}},
    {Sequence::kBell, {{"\a", ""}, {"\a", ""}, {"\a", ""}}},
    {Sequence::kIntensityReset, {{}, {"0;", ""}, {"0;", ""}}},
    {Sequence::kDeleteLines, {{}, {}, {"\x1b[", "M"}}},
    {Sequence::kInsertLines, {{}, {}, {"\x1b[", "L"}}},
    {Sequence::kEraseLine, {{"\x1b[K", ""}, {"\x1b[K", ""}, {"\x1b[K", ""}}},
};

constexpr bool SequenceRowsInOrder() {
    for (int i = 0; i < static_cast<int>(sizeof kSequences / sizeof kSequences[0]); ++i) {
        if (static_cast<int>(kSequences[i].sequence) != i) return false;
    }
    return true;
}
static_assert(SequenceRowsInOrder());
static_assert(sizeof kSequences / sizeof kSequences[0] ==
              static_cast<int>(Sequence::kEraseLine) + 1);

constexpr const SequenceForm& Form(OutputDialect dialect, Sequence sequence) {
    return kSequences[static_cast<int>(sequence)].forms[static_cast<int>(dialect)];
}
constexpr bool Has(OutputDialect dialect, Sequence sequence) {
    return !Form(dialect, sequence).start.empty();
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

}  // namespace console::render
