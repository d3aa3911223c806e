// The cost search: the cheapest cursor move, priced exactly from the sequence table, and the
// rough searches that weigh a frame's ways by the cost record (which rows a block scroll carries,
// which background the rows it exposes take).
#include <algorithm>

#include "console/model/colours.h"
#include "console/terminal/render/renderer_parts.h"

namespace console::render {
namespace {

// A row that moved but for more cells than this is not worth carrying along in a scroll.
constexpr int kNearMatchMax = 8;

int Digits(int n) {
    return n >= 100 ? 3 : (n >= 10 ? 2 : 1);
}

// Inside narrowed margins CR goes to the left margin, BS stops at it, and CUF and CUB stop at
// either: those steps only where they cannot meet a margin.
struct ColumnRules {
    bool returns;  // CR reaches column 1
    Span margins;
    bool narrow;
};

bool SameSide(const ColumnRules& rules, int column, int other) {
    if (!rules.narrow) return true;
    const auto zone = [&](int c) {
        return c - 1 < rules.margins.left0 ? 0 : (c - 1 > rules.margins.right0 ? 2 : 1);
    };
    return zone(column) == zone(other);
}

CursorMove ChooseColumnMove(OutputDialect d, const ColumnRules& rules, int fromColumn,
                            int toColumn) {
    if (fromColumn == toColumn)
        return {.rowStep = RowStep::kNone,
                .columnStep = ColumnStep::kNone,
                .rows = 0,
                .columns = 0,
                .cost = 0};
    CursorMove best{.rowStep = RowStep::kNone,
                    .columnStep = ColumnStep::kColumn,
                    .rows = 0,
                    .columns = toColumn,
                    .cost = SequenceBytes(d, Sequence::kColumnAbsolute, Digits(toColumn))};
    const int carriageReturn =
        rules.returns ? SequenceBytes(d, Sequence::kCarriageReturn) : kUnavailable;
    if (toColumn == 1 && carriageReturn < kUnavailable) {
        return {.rowStep = RowStep::kNone,
                .columnStep = ColumnStep::kReturn,
                .rows = 0,
                .columns = 0,
                .cost = carriageReturn};
    }
    const int returnForward =
        carriageReturn + SequenceBytes(d, Sequence::kCursorForward, CountBytes(toColumn - 1));
    if (returnForward < best.cost) {
        best = {.rowStep = RowStep::kNone,
                .columnStep = ColumnStep::kReturnForward,
                .rows = 0,
                .columns = toColumn - 1,
                .cost = returnForward};
    }
    if (fromColumn != kUnknown && SameSide(rules, fromColumn, toColumn)) {
        const int distance = toColumn > fromColumn ? toColumn - fromColumn : fromColumn - toColumn;
        if (toColumn == fromColumn - 1 && DialectOf(d).controlsMove) {
            return {.rowStep = RowStep::kNone,
                    .columnStep = ColumnStep::kBackspace,
                    .rows = 0,
                    .columns = 1,
                    .cost = SequenceBytes(d, Sequence::kBackspace)};
        }
        const Sequence step =
            toColumn > fromColumn ? Sequence::kCursorForward : Sequence::kCursorBack;
        const int relative = SequenceBytes(d, step, CountBytes(distance));
        // A relative move wins ties: it needs no column number.
        if (relative <= best.cost) {
            best = {.rowStep = RowStep::kNone,
                    .columnStep = toColumn > fromColumn ? ColumnStep::kForward : ColumnStep::kBack,
                    .rows = 0,
                    .columns = distance,
                    .cost = relative};
        }
    }
    return best;
}

ColumnRules RulesFor(const TerminalState& t) {
    const bool narrow = MarginsNarrow(t);
    return {.returns = !narrow || t.marginLeft0 == 0, .margins = Margins(t), .narrow = narrow};
}

// CUU and CUD stop at the region's margins: only inside it, or where no region is set.
bool VerticalStepSafe(const TerminalState& t, int fromRow, int toRow) {
    if (!RegionSet(t)) return true;
    if (t.regionTop0 == kUnknown) return false;
    const auto inside = [&](int row) {
        return row - 1 >= t.regionTop0 && row - 1 <= t.regionBottom0;
    };
    return inside(fromRow) && inside(toRow);
}

// CUP, leaving out the 1s.
int PlaceBytes(OutputDialect d, int toColumn, int toRow) {
    const int parameters = (toRow != 1 || toColumn != 1 ? Digits(toRow) : 0) +
                           (toColumn != 1 ? 1 + Digits(toColumn) : 0);
    return SequenceBytes(d, Sequence::kCursorPlace, parameters);
}

// What drawing a row costs after a scroll exposed it filled with background fill (the
// terminal's erase takes the background in force): cells that are not spaces of that
// background are written, a colour change where the shown colours change, a long run of
// spaces of one background goes as an erase, a long gap as a move.
int FilledRowCost(const Renderer& r, const uint8_t* cells, int row0, int fill, Span span) {
    const SearchCosts& costs = r.costs;
    const uint8_t* row = cells + row0 * kRowBytes;
    int cost = 0;
    int last = span.left0 - 1;  // the last column written
    int foreground = -1;        // colours in force while the row is drawn; -1 unknown
    int background = fill;      // the fill's SGR is in force after the scroll
    for (int c = span.left0; c <= span.right0;) {
        const uint8_t glyph = row[c * 2];
        const int fg = AttributeForeground(row[c * 2 + 1]);
        const int bg = AttributeBackground(row[c * 2 + 1]);
        if (IsSpaceGlyph(r, glyph) && bg == fill) {
            ++c;
            continue;
        }
        const int gap = c - last - 1;
        if (gap > 0) cost += gap <= costs.gapFillMax ? gap : costs.move;
        if (bg != background) cost += costs.sgr;
        background = bg;
        if (IsSpaceGlyph(r, glyph)) {
            int end = c;
            while (end <= span.right0 && IsSpaceGlyph(r, row[end * 2]) &&
                   AttributeBackground(row[end * 2 + 1]) == bg) {
                ++end;
            }
            cost += std::min(end - c, costs.erase);
            last = end - 1;
            c = end;
            continue;
        }
        if (fg != foreground) cost += costs.sgr;
        foreground = fg;
        cost += r.capabilities.utf8 && glyph >= 0x80 ? 3 : 1;
        last = c;
        ++c;
    }
    return cost;
}

// What a row a scroll exposes costs, in the same rough terms as a row drawn in place: within the
// span the cells that are not spaces of the background most spaces have, outside it the cells
// that differ from what the row shows.
int ExposedRowCost(const Renderer& r, const uint8_t* cells, const Place& cursor, int row0,
                   Span span) {
    int outside = 0;
    if (!(span == kFullWidth)) {
        RowDamage own;
        MeasureDamage(r, cells, row0, row0, cursor, kColumns, own);
        for (int c = 0; c < kColumns; ++c)
            outside += (c < span.left0 || c > span.right0) && own.changed[c];
        if (outside > 0) outside += r.costs.move;
    }
    const int width = span.right0 - span.left0 + 1;
    if (!r.capabilities.backgroundScroll) return outside + width + r.costs.move;
    int spaces[8] = {};
    const uint8_t* row = cells + row0 * kRowBytes;
    for (int c = span.left0; c <= span.right0; ++c) {
        if (IsSpaceGlyph(r, row[c * 2])) ++spaces[AttributeBackground(row[c * 2 + 1])];
    }
    int most = 0;
    for (int b = 1; b < 8; ++b)
        most = spaces[b] > spaces[most] ? b : most;
    const int others = width - spaces[most];
    return outside + (others == 0 ? r.costs.sgr : others + r.costs.move + r.costs.sgr);
}

// kept[i]: what target row i costs drawn over the shown row i + shift, where that row is near
// enough; false when no row would gain.
bool KeptCosts(const Renderer& r, const uint8_t* cells, const Place& cursor,
               const int (&cost)[kRows], int shift, Span span, int (&kept)[kRows]) {
    const int move = r.costs.move;
    bool any = false;
    // Changed rows first: only they can gain, and most shifts gain nothing.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kRows; ++i) {
            if ((cost[i] > 0) != (pass == 0)) continue;
            const int from = i + shift;
            kept[i] = r.costs.wholeRow;
            if (from >= 0 && from < kRows) {
                const int limit = std::min(cost[i], kNearMatchMax + move);
                RowDamage candidate;
                const int count =
                    MeasureDamage(r, cells, i, from, cursor, limit - move, candidate, span);
                if (count + move <= limit || count == 0) kept[i] = DamageCost(r, from, count);
            }
            any = any || kept[i] < cost[i];
        }
        if (!any) return false;
    }
    return true;
}

}  // namespace

int CountBytes(int n) {
    return n == 1 ? 0 : Digits(n);
}

CursorMove ChooseMove(OutputDialect d, const TerminalState& from, int toColumn, int toRow) {
    const ColumnRules rules = RulesFor(from);
    const int place = PlaceBytes(d, toColumn, toRow);
    if (from.row == toRow) {
        const CursorMove move = ChooseColumnMove(d, rules, from.column, toColumn);
        if (move.cost <= place) return move;
    } else if (from.row != kUnknown && VerticalStepSafe(from, from.row, toRow)) {
        const int distance = toRow > from.row ? toRow - from.row : from.row - toRow;
        const Sequence step = toRow > from.row ? Sequence::kCursorDown : Sequence::kCursorUp;
        // One row down inside the region is LF where it has one: it scrolls only from the
        // region's bottom, which a step that stays inside never starts from.
        const bool lineFeed = toRow == from.row + 1 && DialectOf(d).controlsMove;
        CursorMove move = ChooseColumnMove(d, rules, from.column, toColumn);
        move.cost += lineFeed ? SequenceBytes(d, Sequence::kLineFeed)
                              : SequenceBytes(d, step, CountBytes(distance));
        if (move.cost < place) {
            move.rowStep = lineFeed           ? RowStep::kLineFeed
                           : toRow > from.row ? RowStep::kDown
                                              : RowStep::kUp;
            move.rows = distance;
            return move;
        }
    }
    return {.rowStep = RowStep::kPlace,
            .columnStep = ColumnStep::kNone,
            .rows = 0,
            .columns = 0,
            .cost = place};
}

int DamageCost(const Renderer& r, int shownRow0, int count) {
    const int whole = r.costs.wholeRow;
    if (!r.rowKnown[shownRow0]) return whole;
    if (count == 0) return 0;
    return count + r.costs.move < whole ? count + r.costs.move : whole;
}

Fill BestFill(const Renderer& r, const uint8_t* cells, int first0, int count, int inForce,
              Span span) {
    Fill best{.background = -1, .cost = 0};
    for (int fill = 0; fill < 8; ++fill) {
        int cost = fill == inForce ? 0 : r.costs.sgr;
        for (int i = first0; i < first0 + count; ++i)
            cost += FilledRowCost(r, cells, i, fill, span);
        if (best.background < 0 || cost < best.cost) best = {.background = fill, .cost = cost};
    }
    return best;
}

namespace {

// The columns where moving rows by shift matches more cells of the changed rows than leaving
// them does: the largest such run (Kadane's), the shortest of equal ones.
Span BestSpan(const Renderer& r, const uint8_t* cells, const Place& cursor,
              const int (&cost)[kRows], int shift) {
    int benefit[kColumns] = {};
    for (int i = 0; i < kRows; ++i) {
        const int from = i + shift;
        if (cost[i] == 0 || from < 0 || from >= kRows || !r.rowKnown[from] || !r.rowKnown[i]) {
            continue;
        }
        const uint8_t* target = cells + i * kRowBytes;
        const uint8_t* moved = r.shown + from * kRowBytes;
        const uint8_t* stays = r.shown + i * kRowBytes;
        for (int c = 0; c < kColumns; ++c) {
            const uint8_t extra = ExtraHalves(cursor, c, i);
            benefit[c] += LooksSame(r, moved + c * 2, target + c * 2, extra) -
                          LooksSame(r, stays + c * 2, target + c * 2, extra);
        }
    }
    Span best = kFullWidth;
    int bestSum = 0, sum = 0, start = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (sum <= 0) {
            sum = 0;
            start = c;
        }
        sum += benefit[c];
        if (sum > bestSum) {
            bestSum = sum;
            best = {.left0 = start, .right0 = c};
        }
    }
    while (best.left0 < best.right0 && benefit[best.left0] == 0)
        ++best.left0;
    if (bestSum <= 0) return kFullWidth;
    // Then out over the neighbouring columns that every changed row shows moved, or shows as a
    // space a scroll's fill in the edge's background gives: they cost nothing to carry, and
    // margins that hold them may serve the next scroll as they are.
    const auto carried = [&](int c, int edge) {
        for (int i = 0; i < kRows; ++i) {
            const int from = i + shift;
            if (cost[i] == 0 || from < 0 || from >= kRows || !r.rowKnown[from]) continue;
            const uint8_t* target = cells + i * kRowBytes;
            if (AttributeBackground(target[c * 2 + 1]) !=
                AttributeBackground(target[edge * 2 + 1])) {
                return false;
            }
            if (!IsSpaceGlyph(r, target[c * 2]) &&
                !LooksSame(r, r.shown + from * kRowBytes + c * 2, target + c * 2,
                           ExtraHalves(cursor, c, i))) {
                return false;
            }
        }
        return true;
    };
    while (best.right0 + 1 < kColumns && carried(best.right0 + 1, best.right0))
        ++best.right0;
    while (best.left0 > 0 && carried(best.left0 - 1, best.left0))
        --best.left0;
    return best;
}

// What bringing the terminal's margins to span costs before a scroll.
int MarginPrice(const Renderer& r, Span span) {
    const OutputDialect d = r.capabilities.dialect;
    const Span now = Margins(r.terminal);
    if (span == now) return 0;
    if (span == kFullWidth) return SequenceBytes(d, Sequence::kMarginsReset);
    const int on = r.terminal.marginMode == 1
                       ? 0
                       : static_cast<int>(ModeOn(d, Mode::kLeftRightMargins).size());
    return on + SequenceBytes(d, Sequence::kScrollMargins,
                              1 + CountBytes(span.left0 + 1) + CountBytes(span.right0 + 1));
}

// The region of rows that moving span's columns by shift saves the most on, price paid.
Scroll BestRegion(const Renderer& r, const int (&cost)[kRows], const int (&kept)[kRows],
                  const int (&exposed)[kRows], const bool (&moved)[kRows], int shift, Span span,
                  int price) {
    const int magnitude = shift > 0 ? shift : -shift;
    Scroll best{0, 0, span, 0, 0};
    // Sums from the top of what keeping or exposing each row saves, for any region at once.
    int keptSum[kRows + 1] = {}, exposedSum[kRows + 1] = {};
    for (int i = 0; i < kRows; ++i) {
        keptSum[i + 1] = keptSum[i] + cost[i] - kept[i];
        exposedSum[i + 1] = exposedSum[i] + cost[i] - exposed[i];
    }
    for (int top0 = 0; top0 < kRows; ++top0) {
        // A row an earlier scroll of this frame moved is not moved again: two scrolls of one
        // frame would only undo each other.
        for (int bottom0 = top0 + magnitude; bottom0 < kRows && !moved[bottom0]; ++bottom0) {
            if (moved[top0]) break;
            // Moving up, the bottom rows are exposed; moving down, the top rows.
            const int split = shift > 0 ? bottom0 + 1 - magnitude : top0 + magnitude;
            const int saving =
                shift > 0
                    ? keptSum[split] - keptSum[top0] + exposedSum[bottom0 + 1] - exposedSum[split]
                    : exposedSum[split] - exposedSum[top0] + keptSum[bottom0 + 1] - keptSum[split];
            const bool regionSet =
                top0 == r.terminal.regionTop0 && bottom0 == r.terminal.regionBottom0;
            const int net = saving - price - (regionSet ? 0 : r.costs.regionSet);
            if (net > best.saving)
                best = {
                    .top0 = top0, .bottom0 = bottom0, .span = span, .shift = shift, .saving = net};
        }
    }
    return best;
}

}  // namespace

// Rows need not match exactly: a row that moved but for a few cells (the pager's position
// marker) still rides the scroll. Where the terminal has left and right margins, a scroll may
// move only some columns: those the rows' changes favour, or the margins already set.
Scroll BestScroll(const Renderer& r, const uint8_t* cells, const Place& cursor,
                  const FrameDamage& damage, const bool (&moved)[kRows]) {
    Scroll best{0, 0, kFullWidth, 0, 0};
    if (r.costs.scrollSetUp >= kUnavailable) return best;
    int cost[kRows], exposed[kRows];
    for (int row0 = 0; row0 < kRows; ++row0) {
        cost[row0] = DamageCost(r, row0, damage.rows[row0].count);
        exposed[row0] = ExposedRowCost(r, cells, cursor, row0, kFullWidth);
    }
    int spanExposed[kRows];
    Span exposedSpan = kFullWidth;  // the span spanExposed holds; full: none yet
    const bool margins =
        r.capabilities.leftRightMargins && DialectOf(r.capabilities.dialect).hasMargins;
    for (int shift = -(kRows - 1); shift <= kRows - 1; ++shift) {
        if (shift == 0) continue;
        const int magnitude = shift > 0 ? shift : -shift;
        const int price = r.costs.scrollSetUp + magnitude * r.costs.scrollStep + r.costs.move;
        int kept[kRows];
        if (!KeptCosts(r, cells, cursor, cost, shift, kFullWidth, kept)) continue;
        const Scroll full = BestRegion(r, cost, kept, exposed, moved, shift, kFullWidth,
                                       price + MarginPrice(r, kFullWidth));
        if (full.saving > best.saving) best = full;
        // Margins refine a scroll that already pays at the full width: the search stays cheap
        // where no rows moved.
        if (!margins || full.saving <= 0) continue;
        const Span candidates[] = {BestSpan(r, cells, cursor, cost, shift), Margins(r.terminal)};
        for (const Span span : candidates) {
            if (span == kFullWidth) continue;
            int spanKept[kRows];
            if (!KeptCosts(r, cells, cursor, cost, shift, span, spanKept)) continue;
            // What the exposed rows cost does not depend on the shift: kept for the next one.
            if (!(span == exposedSpan)) {
                for (int row0 = 0; row0 < kRows; ++row0)
                    spanExposed[row0] = ExposedRowCost(r, cells, cursor, row0, span);
                exposedSpan = span;
            }
            const Scroll s = BestRegion(r, cost, spanKept, spanExposed, moved, shift, span,
                                        price + MarginPrice(r, span));
            if (s.saving > best.saving) best = s;
        }
    }
    return best;
}

}  // namespace console::render
