// The rough prices the renderer's searches weigh one way against another by (which rows ride a
// scroll, which background the rows a scroll exposes take, when a rewrite beats a move), in one
// record made from the dialect's record and the capabilities. A cursor move's exact price is the
// move search's own (SequenceBytes of the forms it picks).
#pragma once

#include <algorithm>

#include "console/screen_picture.h"
#include "console/terminal/dialects.h"
#include "console/terminal/terminal_capabilities.h"

namespace console::render {

struct SearchCosts {
    int move;         // a cursor move of the usual kind: CUP with a row and a column
    int sgr;          // one colour change, one half or both, in the colour form in use
    int erase;        // ECH over a run of two-digit length; kUnavailable where it does not fill
    int scrollSetUp;  // the region's reset later and a move to its edge; kUnavailable
    int regionSet;    // DECSTBM, where the region is not already the one a scroll needs
    int scrollStep;   // one LF or RI inside the region
    int gapFillMax;   // unchanged cells that cost less rewritten than skipped by a move
    int wholeRow;     // a row drawn whole after a move
    // DECSC where the cursor last came to the frame's last place and DECRC at the end, instead
    // of a move back there; kUnavailable
    int cursorReturn;
};

// What one colour change is weighed at in each colour form, by ColourMode: tuned on the pager's
// walks and the pictures, where a higher figure in 24-bit makes a new picture scroll for nothing.
inline constexpr int kSgrBytes[] = {8, 12, 13};

constexpr SearchCosts CostsFor(const TerminalCapabilities& c) {
    const OutputDialect d = c.dialect;
    SearchCosts s{};
    s.move = SequenceBytes(d, Sequence::kCursorPlace, 3);
    s.sgr = kSgrBytes[static_cast<int>(c.colours)];
    s.erase = c.backgroundErase ? SequenceBytes(d, Sequence::kEraseCharacters, 2) : kUnavailable;
    const Dialect& dialect = DialectOf(d);
    const bool scrolls = dialect.hasScrollRegion;
    const bool byIndex = scrolls && !dialect.scrollsByLines;
    // By lines: one DL or IL whose count is about a digit a line.
    s.scrollSetUp = scrolls ? SequenceBytes(d, Sequence::kRegionReset) + s.move +
                                  (byIndex ? 0 : SequenceBytes(d, Sequence::kDeleteLines))
                            : kUnavailable;
    s.regionSet = SequenceBytes(d, Sequence::kScrollRegion, 4);
    s.scrollStep = byIndex ? SequenceBytes(d, Sequence::kLineFeed) : 1;
    // Each cell rewritten is one byte; the cheapest skip forward is a one-digit CUF, else CHA.
    const int skip = std::min(std::min(SequenceBytes(d, Sequence::kCursorForward, 1),
                                       SequenceBytes(d, Sequence::kColumnAbsolute, 2)),
                              s.move);
    s.gapFillMax = skip - 1;
    s.wholeRow = kColumns + s.move;
    s.cursorReturn =
        SequenceBytes(d, Sequence::kCursorSave) + SequenceBytes(d, Sequence::kCursorRestore);
    return s;
}

// What the table gives the dialect every terminal of today speaks.
inline constexpr TerminalCapabilities kTodaysTerminal{.colours = ColourMode::kSixteen,
                                                      .utf8 = true,
                                                      .backgroundErase = true,
                                                      .backgroundScroll = true,
                                                      .synchronizedOutput = true};
static_assert(CostsFor(kTodaysTerminal).move == 6);
static_assert(CostsFor(kTodaysTerminal).erase == 5);
static_assert(CostsFor(kTodaysTerminal).scrollSetUp + CostsFor(kTodaysTerminal).regionSet == 16);
static_assert(CostsFor(kTodaysTerminal).gapFillMax == 3);

}  // namespace console::render
