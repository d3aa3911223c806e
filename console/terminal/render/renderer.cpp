// The renderer: one frame from display memory against the terminal's copy, built top to bottom
// in BuildFrame; block scrolls for moved rows, each row's changes, the cursor's place. The bytes
// come from renderer_output.cpp, the choices from the cost search in renderer_search.cpp.
#include "console/terminal/render/renderer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/model/colours.h"
#include "console/terminal/render/renderer_parts.h"

namespace console::render {
namespace {

constexpr int kMaxScrolls = 3;
// A frame this long or shorter goes out in one write that terminals read and show at once;
// a longer one hides the cursor while it is drawn, unless the terminal holds frames itself.
constexpr int kCursorHideMin = 1024;

// One frame being drawn: the renderer with its copy, where the bytes go, and what display memory
// wants.
struct Drawing {
    Renderer& r;
    Output out;
    const uint8_t* cells;
    Place cursor;
    bool firstScrollFound;  // the search for the frame's first scroll is done, its result here
    Scroll firstScroll;
};

/*** cells ***/

// Writes the cell and records in the copy what the terminal now has there.
void PutCell(Drawing& d, uint8_t glyph, int wanted, uint8_t* shown, uint8_t halves) {
    PutColours(d.out, wanted, halves);
    PutGlyph(d.out, glyph);
    shown[0] = glyph;
    shown[1] = static_cast<uint8_t>(d.r.terminal.attribute);
}

// The copy of a cell an erase (ED, EL) just blanked: ANSI.SYS and its kin fill it with the
// whole attribute in force; other terminals with the background in force and a foreground of
// their own.
void RecordErased(Drawing& d, uint8_t* shown) {
    const int attribute = d.r.terminal.attribute;
    shown[0] = ' ';
    shown[1] = static_cast<uint8_t>(IsPcDialect(d.r.capabilities.dialect)
                                        ? attribute
                                        : kForegroundUnknown | (attribute & 0x70));
}

// Whether a plain character written in the colours in force shows the wanted cell.
bool PlainInForce(const Drawing& d, const uint8_t* target, int column0, int row0) {
    const uint8_t written[2] = {target[0], static_cast<uint8_t>(d.r.terminal.attribute)};
    return target[0] >= 0x20 && target[0] < 0x7F &&
           LooksSame(d.r, written, target, ExtraHalves(d.cursor, column0, row0));
}

/*** scrolls ***/

void PutRow(Drawing& d, int row0, const RowDamage& damage);

// Cells beside a narrowed scroll do not move: the changed ones (the pager's marker) are drawn
// before it, from where the cursor is, so the rows drawn after it start in the text's colours.
void PutBesideSpan(Drawing& d, const Scroll& s, const FrameDamage& damage) {
    if (s.span == kFullWidth) return;
    const int start0 = d.r.terminal.row == kUnknown ? -1 : d.r.terminal.row - 1;
    for (int pass = 0; pass < 2; ++pass) {
        for (int row0 = s.top0; row0 <= s.bottom0; ++row0) {
            if ((row0 == start0) != (pass == 0) || !d.r.rowKnown[row0]) continue;
            RowDamage beside = damage.rows[row0];
            for (int c = s.span.left0; c <= s.span.right0; ++c)
                beside.changed[c] = false;
            PutRow(d, row0, beside);
        }
    }
}

// The cell the cursor is on, when a scroll moves it and its new look is a plain character in the
// colours in force: written before the scroll, it rides along, and no move comes back for it.
void PutRidingCell(Drawing& d, const Scroll& s) {
    const TerminalState& t = d.r.terminal;
    if (t.column == kUnknown || t.row == kUnknown || t.attribute == kUnknown || t.decGraphics) {
        return;
    }
    const int shown0 = t.row - 1, column0 = t.column - 1, target0 = shown0 - s.shift;
    if (shown0 < s.top0 || shown0 > s.bottom0 || target0 < s.top0 || target0 > s.bottom0) return;
    if (column0 < s.span.left0 || column0 > s.span.right0) return;
    if (shown0 == kRows - 1 && column0 == kColumns - 1) return;  // the last cell: never written
    uint8_t* shown = d.r.shown + (shown0 * kColumns + column0) * 2;
    const uint8_t* target = d.cells + (target0 * kColumns + column0) * 2;
    const uint8_t extra = ExtraHalves(d.cursor, column0, target0);
    if (!d.r.rowKnown[shown0] || LooksSame(d.r, shown, target, extra) ||
        !PlainInForce(d, target, column0, target0)) {
        return;
    }
    shown[0] = target[0];
    shown[1] = static_cast<uint8_t>(t.attribute);
    PutGlyph(d.out, target[0]);
}

// The exposed rows take the SGR background in force where the terminal's scrolls fill with it:
// change it only when drawing them over another one saves more than the change costs. Returns
// the fill, -1 where the rows come out in colours the terminal chose (and are drawn whole).
int PutExposedFill(Drawing& d, int exposedTop0, int count, Span span) {
    if (!d.r.capabilities.backgroundScroll) return -1;
    const int attribute = d.r.terminal.attribute;
    const int inForce = attribute == kUnknown ? -1 : AttributeBackground(attribute);
    const Fill fill = BestFill(d.r, d.cells, exposedTop0, count, inForce, span);
    if (fill.background != inForce) {
        const int foreground = attribute == kUnknown ? 7 : AttributeForeground(attribute);
        PutColours(d.out, foreground | fill.background << 4, kBackground);
    }
    return fill.background;
}

// The copy follows the scroll: the span's cells of the region's rows move, the exposed ones
// show the fill there.
void ScrollCopy(Renderer& r, const Scroll& s, int exposedTop0, int background) {
    const int magnitude = s.shift > 0 ? s.shift : -s.shift;
    const int first = s.shift > 0 ? s.top0 : s.bottom0;  // rows in the order they are written
    const int step = s.shift > 0 ? 1 : -1;
    const int offset = s.span.left0 * 2, bytes = (s.span.right0 - s.span.left0 + 1) * 2;
    const bool full = s.span == kFullWidth;
    for (int i = first; i != exposedTop0 + (s.shift > 0 ? 0 : magnitude - 1); i += step) {
        const int from = i + s.shift;
        std::memcpy(r.shown + i * kRowBytes + offset, r.shown + from * kRowBytes + offset, bytes);
        r.rowKnown[i] = r.rowKnown[from] && (full || r.rowKnown[i]);
    }
    for (int i = exposedTop0; i < exposedTop0 + magnitude; ++i) {
        if (background < 0) {
            r.rowKnown[i] = false;  // default colours: drawn whole
            continue;
        }
        uint8_t* row = r.shown + i * kRowBytes;
        for (int c = s.span.left0; c <= s.span.right0; ++c) {
            row[c * 2] = ' ';
            row[c * 2 + 1] = static_cast<uint8_t>(kForegroundUnknown | background << 4);
        }
        if (full) r.rowKnown[i] = true;
    }
}

void PutScroll(Drawing& d, const Scroll& s, const FrameDamage& damage) {
    PutBesideSpan(d, s, damage);
    PutRidingCell(d, s);
    const int magnitude = s.shift > 0 ? s.shift : -s.shift;
    const int exposedTop0 = s.shift > 0 ? s.bottom0 - magnitude + 1 : s.top0;
    ScrollCopy(d.r, s, exposedTop0, PutExposedFill(d, exposedTop0, magnitude, s.span));
    const TerminalState& t = d.r.terminal;
    if (!(s.span == Margins(t))) PutScrollMargins(d.out, s.span);
    if (t.regionTop0 != s.top0 || t.regionBottom0 != s.bottom0) {
        PutScrollRegion(d.out, s.top0, s.bottom0);
    }
    if (DialectOf(d.r.capabilities.dialect).scrollsByLines) {
        // DL and IL at the region's top; where they leave the cursor's column is not certain.
        PutCursorMove(d.out, 1, s.top0 + 1);
        PutCount(d.out, s.shift > 0 ? Sequence::kDeleteLines : Sequence::kInsertLines, magnitude);
        d.r.terminal.column = kUnknown;
        return;
    }
    // LF and RI leave the cursor where it was: at the column where the row they expose changes
    // first, that row is drawn next without a move. They scroll only from within the margins.
    const int edge0 = s.shift > 0 ? s.bottom0 : s.top0;
    RowDamage edge;
    MeasureDamage(d.r, d.cells, edge0, edge0, d.cursor, kColumns, edge);
    int first0 = s.span.left0;
    while (first0 < s.span.right0 && !edge.changed[first0])
        ++first0;
    PutCursorMove(d.out, first0 + 1, edge0 + 1);
    for (int i = 0; i < magnitude; ++i)
        PutSequence(d.out, s.shift > 0 ? Sequence::kLineFeed : Sequence::kReverseIndex);
}

void PutScrolls(Drawing& d, FrameDamage& damage) {
    bool moved[kRows] = {};
    for (int attempt = 0; attempt < kMaxScrolls; ++attempt) {
        const Scroll s = attempt == 0 && d.firstScrollFound
                             ? d.firstScroll
                             : BestScroll(d.r, d.cells, d.cursor, damage, moved);
        if (s.saving <= 0) return;
        PutScroll(d, s, damage);
        for (int row0 = s.top0; row0 <= s.bottom0; ++row0)
            moved[row0] = true;
        MeasureRows(d.r, d.cells, d.cursor, s.top0, s.bottom0, damage);
    }
}

/*** rows ***/

// With background-colour erase, a run of spaces of one background from column c may go out as
// ECH (the cursor stays). The run's end, and whether erasing it beats writing its spaces.
struct EraseRun {
    int end;
    bool worth;
};
EraseRun SpaceRun(const Drawing& d, const uint8_t* target, const RowDamage& damage, int row0,
                  int c) {
    const int background = target[c * 2 + 1] & 0x70;
    // An erase from inside narrowed margins stops at the right one, wherever terminals differ.
    const TerminalState& t = d.r.terminal;
    const int limit = MarginsNarrow(t) && c <= t.marginRight0 ? t.marginRight0 + 1 : kColumns;
    int end = c;
    int differing = 0;
    while (end < limit && IsSpaceGlyph(d.r, target[end * 2]) &&
           (target[end * 2 + 1] & 0x70) == background && !ExtraHalves(d.cursor, end, row0)) {
        if (damage.changed[end]) ++differing;
        ++end;
    }
    // ECH leaves the cursor where it was: a move past the run only when more follows.
    bool more = false;
    for (int k = end; k < kColumns && !more; ++k)
        more = damage.changed[k];
    const OutputDialect dialect = d.r.capabilities.dialect;
    const int n = end - c;
    const int erase = SequenceBytes(dialect, Sequence::kEraseCharacters, CountBytes(n)) +
                      (more ? SequenceBytes(dialect, Sequence::kCursorForward, CountBytes(n)) : 0);
    return {.end = end, .worth = differing > erase};
}

// Step one for a changed cell: where it starts a run of spaces worth erasing, the run goes as
// one ECH; the column after it, or -1 when the cell is written. runEnd: a run of spaces looked
// at and not worth erasing ends there.
int PutEraseRun(Drawing& d, int row0, int c, const RowDamage& damage, int& runEnd) {
    const uint8_t* target = d.cells + row0 * kRowBytes;
    if (!d.r.capabilities.backgroundErase || c < runEnd ||
        ShownHalves(d.r, target[c * 2]) != kBackground || ExtraHalves(d.cursor, c, row0) != 0) {
        return -1;
    }
    const EraseRun run = SpaceRun(d, target, damage, row0, c);
    runEnd = run.end;
    if (!run.worth) return -1;
    PutCursorMove(d.out, c + 1, row0 + 1);
    PutColours(d.out, target[c * 2 + 1], kBackground);
    PutCount(d.out, Sequence::kEraseCharacters, run.end - c);  // in the background in force
    uint8_t* shown = d.r.shown + row0 * kRowBytes;
    for (int g = c; g < run.end; ++g) {
        shown[g * 2] = ' ';
        shown[g * 2 + 1] =
            static_cast<uint8_t>(kForegroundUnknown | (d.r.terminal.attribute & 0x70));
    }
    return run.end;
}

// Step two: unchanged cells just before column c cost less rewritten than skipped by a move,
// when plain ASCII in the colours in force shows them as they are.
void FillGap(Drawing& d, int row0, int c) {
    const TerminalState& t = d.r.terminal;
    if (t.row != row0 + 1 || t.column == kUnknown || t.column - 1 >= c ||
        c - (t.column - 1) > d.r.costs.gapFillMax || t.decGraphics) {
        return;
    }
    // A glyph at the right margin leaves the cursor there: no gap across it.
    if (MarginsNarrow(t) && t.column - 1 <= t.marginRight0 && c > t.marginRight0) return;
    const uint8_t* target = d.cells + row0 * kRowBytes;
    for (int g = t.column - 1; g < c; ++g) {
        if (!PlainInForce(d, target + g * 2, g, row0)) return;
    }
    uint8_t* shown = d.r.shown + row0 * kRowBytes;
    for (int g = t.column - 1; g < c; ++g) {
        PutGlyph(d.out, target[g * 2]);
        shown[g * 2] = target[g * 2];
        shown[g * 2 + 1] = static_cast<uint8_t>(t.attribute);
    }
}

// Step three: the half the glyph at column c hides may as well take what the next cell needs,
// one SGR rather than two. The attribute to write the cell in; halves: what it then sets.
int WithHiddenHalf(const Drawing& d, int row0, int c, const RowDamage& damage, uint8_t& halves) {
    const uint8_t* target = d.cells + row0 * kRowBytes;
    const int inForce = d.r.terminal.attribute;
    int attribute = target[c * 2 + 1] & 0x7F;
    if (halves == kBoth || c + 1 >= kColumns || inForce == kUnknown) return attribute;
    const uint8_t* next = target + (c + 1) * 2;
    const uint8_t hidden = kBoth & ~halves;
    const int mask = hidden == kForeground ? 0x0F : 0x70;
    const uint8_t nextHalves = ShownHalves(d.r, next[0]) | ExtraHalves(d.cursor, c + 1, row0);
    if (damage.changed[c + 1] && (nextHalves & hidden) && (next[1] & mask) != (inForce & mask)) {
        attribute = (attribute & ~mask) | (next[1] & mask);
        halves = kBoth;
    }
    return attribute;
}

// The screen's last cell is blanked by EL from there, never written: a glyph there scrolls the
// whole screen on terminals that wrap at once and ignore their wrap switch. Where the cursor
// stands on it and the terminal picks an erased cell's foreground, only a glyph sets that. A
// terminal whose erases take its default colours (screen) gets the space written instead: its
// wrap switch holds, and EL would leave the cell in its own background.
bool PutLastCellErase(Drawing& d, int row0, int c) {
    if (row0 != kRows - 1 || c != kColumns - 1) return false;
    const uint8_t* target = d.cells + (row0 * kColumns + c) * 2;
    const uint8_t extra = ExtraHalves(d.cursor, c, row0);
    const bool pc = IsPcDialect(d.r.capabilities.dialect);
    if (!pc && !d.r.capabilities.backgroundErase) return false;
    if (!IsSpaceGlyph(d.r, target[0]) || (extra != 0 && !pc)) {
        return false;
    }
    PutCursorMove(d.out, c + 1, row0 + 1);
    PutColours(d.out, target[1], kBackground | extra);
    PutSequence(d.out, Sequence::kEraseLine);
    RecordErased(d, d.r.shown + (row0 * kColumns + c) * 2);
    return true;
}

void PutRow(Drawing& d, int row0, const RowDamage& damage) {
    uint8_t* shown = d.r.shown + row0 * kRowBytes;
    const uint8_t* target = d.cells + row0 * kRowBytes;
    int runEnd = 0;
    for (int c = 0; c < kColumns;) {
        if (!damage.changed[c]) {
            ++c;
            continue;
        }
        if (PutLastCellErase(d, row0, c)) break;
        const int erasedTo = PutEraseRun(d, row0, c, damage, runEnd);
        if (erasedTo >= 0) {
            c = erasedTo;
            continue;
        }
        FillGap(d, row0, c);
        PutCursorMove(d.out, c + 1, row0 + 1);
        uint8_t halves = ShownHalves(d.r, target[c * 2]) | ExtraHalves(d.cursor, c, row0);
        const int attribute = WithHiddenHalf(d, row0, c, damage, halves);
        PutCell(d, target[c * 2], attribute, shown + c * 2, halves);
        ++c;
    }
    d.r.rowKnown[row0] = true;
}

// The row the cursor is on first (after a scroll, the row it exposed, from the column the scroll
// left it at), then the others from the top: no move to the first row's changes.
void PutRows(Drawing& d, const FrameDamage& damage) {
    const int start0 = d.r.terminal.row == kUnknown ? -1 : d.r.terminal.row - 1;
    if (start0 >= 0) PutRow(d, start0, damage.rows[start0]);
    for (int row0 = 0; row0 < kRows; ++row0) {
        if (row0 != start0) PutRow(d, row0, damage.rows[row0]);
    }
}

/*** the frame ***/

// Alt keys as ESC and the key: xterm sets bit 7 instead by default, which reads as a typed
// accented letter. The user's own setting is saved once and comes back on the way out. A dialect
// without the mode has neither string, and nothing is sent.
void PutKeyboardModes(Output& out) {
    if (!out.terminal.altSettingSaved) PutSequence(out, Sequence::kMetaSendsEscapeSave);
    out.terminal.altSettingSaved = true;
    PutMode(out, Mode::kMetaSendsEscape, true);
}

void PutFrameStart(Output& out) {
    if (out.capabilities.synchronizedOutput) PutMode(out, Mode::kSynchronizedOutput, true);
}
void PutFrameEnd(Output& out) {
    if (out.capabilities.synchronizedOutput) PutMode(out, Mode::kSynchronizedOutput, false);
}

void ForgetCells(Renderer& r) {
    r.screenKnown = false;
    for (bool& known : r.rowKnown)
        known = false;
    r.terminal.attribute = kUnknown;
    r.terminal.column = r.terminal.row = kUnknown;
    r.messageColumns = r.messageRows = 0;
}

// The "needs 80x25" message in the terminal's default colours, once for each size.
void BuildTooSmallFrame(Renderer& r, int columns, int rows, bool beep, Frame& frame) {
    const bool messageShown = r.messageColumns == columns && r.messageRows == rows;
    if (messageShown && !beep) return;
    Output out{.frame = frame, .terminal = r.terminal, .capabilities = r.capabilities};
    PutFrameStart(out);
    if (!messageShown) {
        if (r.terminal.cursorHidden) PutMode(out, Mode::kHiddenCursor, false);
        r.terminal.cursorHidden = false;
        ForgetCells(r);
        PutKeyboardModes(out);
        ResetMarginMode(out);
        ResetScrollRegion(out);
        PutMode(out, Mode::kColours, false);
        PutSequence(out, Sequence::kHomeClear);
        PutText(out, "needs 80x25, now ");
        PutNumber(out, columns);
        PutText(out, "x");
        PutNumber(out, rows);
        r.terminal.column = r.terminal.row = kUnknown;
        r.messageColumns = columns;
        r.messageRows = rows;
    }
    if (beep) PutSequence(out, Sequence::kBell);
    PutFrameEnd(out);
}

// The colours to clear in: the background most blank cells want, which then need no byte, with
// the foreground most glyphs on it want, so that the first of them needs no colour change.
int ClearAttribute(const Renderer& r, const uint8_t* cells) {
    int spaces[8] = {}, glyphs[8][16] = {};
    for (int i = 0; i < kCells; ++i) {
        const uint8_t attribute = cells[i * 2 + 1];
        const int background = AttributeBackground(attribute);
        if (IsSpaceGlyph(r, cells[i * 2])) {
            ++spaces[background];
        } else {
            ++glyphs[background][AttributeForeground(attribute)];
        }
    }
    int background = 0;
    for (int b = 1; b < 8; ++b)
        background = spaces[b] > spaces[background] ? b : background;
    int foreground = 7;
    for (int f = 0; f < 16; ++f)
        foreground = glyphs[background][f] > glyphs[background][foreground] ? f : foreground;
    return foreground | background << 4;
}

// A repaint starts from a cleared screen in the modes the frames rely on. Where the terminal
// erases in the SGR in force, the clear paints the blank cells most of the picture wants and the
// copy knows them; elsewhere it is in default colours, and every cell is drawn.
void PutRepaintStart(Drawing& d, FrameDamage& damage) {
    PutMode(d.out, Mode::kAutowrapOff, true);
    // The PC's cursor only where the terminal said its own shape, which the way out gives back.
    if (d.r.capabilities.cursorShape) PutMode(d.out, Mode::kCursorShape, true);
    PutKeyboardModes(d.out);
    const bool pc = IsPcDialect(d.r.capabilities.dialect);
    // The reset takes off what else may be in force (the PC dialects' colours start with one).
    if (!pc || !d.r.capabilities.backgroundErase) PutMode(d.out, Mode::kColours, false);
    d.r.terminal.attribute = kUnknown;
    ResetMarginMode(d.out);
    ResetScrollRegion(d.out);
    const bool filled = d.r.capabilities.backgroundErase;
    if (filled) PutColours(d.out, ClearAttribute(d.r, d.cells), kBoth);
    PutSequence(d.out, Sequence::kHomeClear);
    d.r.terminal.column = d.r.terminal.row = 1;
    for (int row0 = 0; row0 < kRows; ++row0) {
        d.r.rowKnown[row0] = filled;
        for (int c = 0; c < kColumns && filled; ++c)
            RecordErased(d, d.r.shown + (row0 * kColumns + c) * 2);
    }
    d.r.screenKnown = true;
    MeasureRows(d.r, d.cells, d.cursor, 0, kRows - 1, damage);
}

// Decided before the first byte, from the cost search's own estimate: the rows' damage less what
// the best scroll saves.
bool HidesCursor(Drawing& d, const FrameDamage& damage, bool repaint) {
    if (d.r.capabilities.synchronizedOutput) return false;
    if (repaint) return true;
    int bytes = 0;
    for (int row0 = 0; row0 < kRows; ++row0)
        bytes += DamageCost(d.r, row0, damage.rows[row0].count);
    if (bytes <= kCursorHideMin) return false;
    const bool moved[kRows] = {};
    d.firstScroll = BestScroll(d.r, d.cells, d.cursor, damage, moved);
    d.firstScrollFound = true;
    return bytes - d.firstScroll.saving > kCursorHideMin;
}

// The PC draws its cursor in the cell's foreground over the glyph's bottom lines, so on a full or
// lower half block (the pager's marker) it cannot be seen. A terminal that kept its own cursor,
// a block most often, would hide that cell instead: there the cursor is hidden while it rests.
bool CursorUnseen(const Drawing& d) {
    if (d.r.capabilities.cursorShape) return false;
    const uint8_t glyph = d.cells[(d.cursor.row0 * kColumns + d.cursor.column0) * 2];
    return glyph == 0xDB || glyph == 0xDC;
}

// The cursor at the frame's end: shown where hidden for the frame (or by the last one), unless
// it now rests where it cannot be seen.
void PutCursorVisibility(Drawing& d, bool hiddenForFrame, bool repaint) {
    TerminalState& t = d.r.terminal;
    const bool unseen = CursorUnseen(d);
    const bool hiddenNow = hiddenForFrame || (t.cursorHidden && !repaint);
    if (unseen && !hiddenNow) PutMode(d.out, Mode::kHiddenCursor, true);
    if (!unseen && (hiddenNow || repaint)) PutMode(d.out, Mode::kHiddenCursor, false);
    t.cursorHidden = unseen;
}

}  // namespace

void StartRenderer(Renderer& renderer, const TerminalCapabilities& capabilities) {
    std::memset(static_cast<void*>(&renderer), 0, sizeof renderer);
    renderer.capabilities = capabilities;
    renderer.costs = CostsFor(capabilities);
    FillGlyphTables(renderer);
    ForgetScreen(renderer);
    renderer.terminal.regionTop0 = 0;  // a terminal starts with the whole screen as its region
    renderer.terminal.regionBottom0 = kRows - 1;
    renderer.terminal.marginLeft0 = kFullWidth.left0;  // and its width, DECLRMM reset
    renderer.terminal.marginRight0 = kFullWidth.right0;
}

void ForgetScreen(Renderer& renderer) {
    ForgetCells(renderer);
    renderer.terminal.regionTop0 = renderer.terminal.regionBottom0 = kUnknown;
    if (renderer.terminal.marginMode != 0) renderer.terminal.marginMode = kUnknown;
}

void ChangeCapabilities(Renderer& renderer, const TerminalCapabilities& capabilities) {
    const TerminalCapabilities& old = renderer.capabilities;
    const bool cellsDiffer = old.colours != capabilities.colours || old.utf8 != capabilities.utf8;
    renderer.capabilities = capabilities;
    renderer.costs = CostsFor(capabilities);
    if (!cellsDiffer) return;
    FillGlyphTables(renderer);
    for (bool& known : renderer.rowKnown)
        known = false;
    renderer.terminal.attribute = kUnknown;
}

void BuildFrame(Renderer& r, const uint8_t* cells, int cursorColumn, int cursorRow, int columns,
                int rows, bool beep, Frame& frame) {
    frame.length = 0;
    if (columns == 0 && rows == 0) {
        columns = kColumns;
        rows = kRows;
    }
    if (columns < kColumns || rows < kRows) {
        BuildTooSmallFrame(r, columns, rows, beep, frame);
        return;
    }
    if (r.messageColumns != 0) ForgetScreen(r);
    cursorColumn = std::clamp(cursorColumn, 1, kColumns);
    cursorRow = std::clamp(cursorRow, 1, kRows);
    char tail[kFrameMax];  // what follows the cursor's last arrival at its place; never cleared
    Drawing d{.r = r,
              .out = {.frame = frame,
                      .terminal = r.terminal,
                      .capabilities = r.capabilities,
                      .lastColumn = cursorColumn,
                      .lastRow = cursorRow,
                      .tail = tail},
              .cells = cells,
              .cursor = {.column0 = cursorColumn - 1, .row0 = cursorRow - 1},
              .firstScrollFound = false,
              .firstScroll = {}};

    // What changed; nothing at all sends nothing.
    const bool repaint = !r.screenKnown;
    FrameDamage damage;
    if (!repaint) {
        MeasureRows(r, cells, d.cursor, 0, kRows - 1, damage);
        if (NoDamage(damage) && r.terminal.column == cursorColumn && r.terminal.row == cursorRow &&
            !beep) {
            return;
        }
    }
    const bool hideCursor = HidesCursor(d, damage, repaint);

    PutFrameStart(d.out);
    if (hideCursor && !(r.terminal.cursorHidden && !repaint)) {
        PutMode(d.out, Mode::kHiddenCursor, true);
    }
    NoteArrival(d.out);
    if (repaint) {
        PutRepaintStart(d, damage);
    } else {
        PutScrolls(d, damage);
    }
    PutRows(d, damage);
    PutDecGraphics(d.out, false);
    PutLastCursor(d.out, r.costs);
    if (beep) PutSequence(d.out, Sequence::kBell);
    // The PC's cursor shows after a repaint too, whoever hid it before.
    PutCursorVisibility(d, hideCursor, repaint);
    PutFrameEnd(d.out);
}

}  // namespace console::render
