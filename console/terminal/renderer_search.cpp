// The cost search: the cheapest cursor move, priced exactly from the sequence table, and the
// rough searches that weigh a frame's ways by the cost record (which rows a block scroll carries,
// which background the rows it exposes take).
#include "console/model/colours.h"
#include "console/terminal/renderer_parts.h"

namespace console::terminal {
namespace {

// A row that moved but for more cells than this is not worth carrying along in a scroll.
constexpr int kNearMatchMax = 8;

int Digits(int n) {
    return n >= 100 ? 3 : (n >= 10 ? 2 : 1);
}

CursorMove ChooseColumnMove(OutputDialect d, int fromColumn, int toColumn) {
    if (fromColumn == toColumn) return {RowStep::kNone, ColumnStep::kNone, 0, 0, 0};
    CursorMove best{RowStep::kNone, ColumnStep::kColumn, 0, toColumn,
                    SequenceBytes(d, Sequence::kColumnAbsolute, Digits(toColumn))};
    if (toColumn == 1 && Has(d, Sequence::kCarriageReturn)) {
        return {RowStep::kNone, ColumnStep::kReturn, 0, 0,
                SequenceBytes(d, Sequence::kCarriageReturn)};
    }
    const int returnForward = SequenceBytes(d, Sequence::kCarriageReturn) +
                              SequenceBytes(d, Sequence::kCursorForward, CountBytes(toColumn - 1));
    if (returnForward < best.cost) {
        best = {RowStep::kNone, ColumnStep::kReturnForward, 0, toColumn - 1, returnForward};
    }
    if (fromColumn != kUnknown) {
        const int distance = toColumn > fromColumn ? toColumn - fromColumn : fromColumn - toColumn;
        if (toColumn == fromColumn - 1 && Has(d, Sequence::kBackspace)) {
            return {RowStep::kNone, ColumnStep::kBackspace, 0, 1,
                    SequenceBytes(d, Sequence::kBackspace)};
        }
        const Sequence step =
            toColumn > fromColumn ? Sequence::kCursorForward : Sequence::kCursorBack;
        const int relative = SequenceBytes(d, step, CountBytes(distance));
        // A relative move wins ties: it needs no column number.
        if (relative <= best.cost) {
            best = {RowStep::kNone,
                    toColumn > fromColumn ? ColumnStep::kForward : ColumnStep::kBack, 0, distance,
                    relative};
        }
    }
    return best;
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
int FilledRowCost(const Renderer& r, const uint8_t* cells, int row0, int fill) {
    const SearchCosts& costs = r.costs;
    const uint8_t* row = cells + row0 * kRowBytes;
    int cost = 0;
    int last = -1;          // the last column written
    int foreground = -1;    // colours in force while the row is drawn; -1 unknown
    int background = fill;  // the fill's SGR is in force after the scroll
    for (int c = 0; c < kColumns;) {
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
            while (end < kColumns && IsSpaceGlyph(r, row[end * 2]) &&
                   AttributeBackground(row[end * 2 + 1]) == bg) {
                ++end;
            }
            cost += Smaller(end - c, costs.erase);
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

// What a row a scroll exposes costs, in the same rough terms as a row drawn in place: the cells
// that are not spaces of the background most spaces have.
int ExposedRowCost(const Renderer& r, const uint8_t* cells, int row0) {
    if (!r.capabilities.backgroundErase) return r.costs.wholeRow;
    int spaces[8] = {};
    const uint8_t* row = cells + row0 * kRowBytes;
    for (int c = 0; c < kColumns; ++c) {
        if (IsSpaceGlyph(r, row[c * 2])) ++spaces[AttributeBackground(row[c * 2 + 1])];
    }
    int most = 0;
    for (int b = 1; b < 8; ++b)
        most = spaces[b] > spaces[most] ? b : most;
    const int others = kColumns - spaces[most];
    return others == 0 ? r.costs.sgr : others + r.costs.move + r.costs.sgr;
}

// kept[i]: what target row i costs drawn over the shown row i + shift, where that row is near
// enough; false when no row would gain.
bool KeptCosts(const Renderer& r, const uint8_t* cells, const Place& cursor,
               const int (&cost)[kRows], int shift, int (&kept)[kRows]) {
    const int move = r.costs.move;
    bool any = false;
    // Changed rows first: only they can gain, and most shifts gain nothing.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kRows; ++i) {
            if ((cost[i] > 0) != (pass == 0)) continue;
            const int from = i + shift;
            kept[i] = r.costs.wholeRow;
            if (from >= 0 && from < kRows) {
                const int limit = Smaller(cost[i], kNearMatchMax + move);
                RowDamage candidate;
                const int count = MeasureDamage(r, cells, i, from, cursor, limit - move, candidate);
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

CursorMove ChooseMove(OutputDialect d, int fromColumn, int fromRow, int toColumn, int toRow,
                      bool regionSet) {
    const int place = PlaceBytes(d, toColumn, toRow);
    if (fromRow == toRow) {
        const CursorMove move = ChooseColumnMove(d, fromColumn, toColumn);
        if (move.cost <= place) return move;
    } else if (fromRow != kUnknown && !regionSet) {
        const int distance = toRow > fromRow ? toRow - fromRow : fromRow - toRow;
        const Sequence step = toRow > fromRow ? Sequence::kCursorDown : Sequence::kCursorUp;
        CursorMove move = ChooseColumnMove(d, fromColumn, toColumn);
        move.cost += SequenceBytes(d, step, CountBytes(distance));
        if (move.cost < place) {
            move.rowStep = toRow > fromRow ? RowStep::kDown : RowStep::kUp;
            move.rows = distance;
            return move;
        }
    }
    return {RowStep::kPlace, ColumnStep::kNone, 0, 0, place};
}

int DamageCost(const Renderer& r, int shownRow0, int count) {
    const int whole = r.costs.wholeRow;
    if (!r.rowKnown[shownRow0]) return whole;
    if (count == 0) return 0;
    return count + r.costs.move < whole ? count + r.costs.move : whole;
}

Fill BestFill(const Renderer& r, const uint8_t* cells, int first0, int count, int inForce) {
    Fill best{-1, 0};
    for (int fill = 0; fill < 8; ++fill) {
        int cost = fill == inForce ? 0 : r.costs.sgr;
        for (int i = first0; i < first0 + count; ++i)
            cost += FilledRowCost(r, cells, i, fill);
        if (best.background < 0 || cost < best.cost) best = {fill, cost};
    }
    return best;
}

// Rows need not match exactly: a row that moved but for a few cells (the pager's position
// marker) still rides the scroll.
Scroll BestScroll(const Renderer& r, const uint8_t* cells, const Place& cursor,
                  const FrameDamage& damage, const bool (&moved)[kRows]) {
    Scroll best{0, 0, 0, 0};
    if (r.costs.scrollSetUp >= kUnavailable) return best;
    int cost[kRows], exposed[kRows];
    for (int row0 = 0; row0 < kRows; ++row0) {
        cost[row0] = DamageCost(r, row0, damage.rows[row0].count);
        exposed[row0] = ExposedRowCost(r, cells, row0);
    }
    for (int shift = -(kRows - 1); shift <= kRows - 1; ++shift) {
        if (shift == 0) continue;
        const int magnitude = shift > 0 ? shift : -shift;
        int kept[kRows];
        if (!KeptCosts(r, cells, cursor, cost, shift, kept)) continue;
        // Sums from the top of what keeping or exposing each row saves, for any region at once.
        int keptSum[kRows + 1] = {}, exposedSum[kRows + 1] = {};
        for (int i = 0; i < kRows; ++i) {
            keptSum[i + 1] = keptSum[i] + cost[i] - kept[i];
            exposedSum[i + 1] = exposedSum[i] + cost[i] - exposed[i];
        }
        const int price = r.costs.scrollSetUp + magnitude * r.costs.scrollStep + r.costs.move;
        for (int top0 = 0; top0 < kRows; ++top0) {
            // A row an earlier scroll of this frame moved is not moved again: two scrolls of
            // one frame would only undo each other.
            for (int bottom0 = top0 + magnitude; bottom0 < kRows && !moved[bottom0]; ++bottom0) {
                if (moved[top0]) break;
                // Moving up, the bottom rows are exposed; moving down, the top rows.
                const int split = shift > 0 ? bottom0 + 1 - magnitude : top0 + magnitude;
                const int saving = shift > 0 ? keptSum[split] - keptSum[top0] +
                                                   exposedSum[bottom0 + 1] - exposedSum[split]
                                             : exposedSum[split] - exposedSum[top0] +
                                                   keptSum[bottom0 + 1] - keptSum[split];
                const int net = saving - price;
                if (net > best.saving) best = {top0, bottom0, shift, net};
            }
        }
    }
    return best;
}

}  // namespace console::terminal
