// The renderer: diff of display memory against the terminal's copy, block scrolls, SGR from the
// PC attribute through constant colour maps, CP437 glyphs in UTF-8 or the DEC/ASCII fallback.
#include "console/terminal/renderer.h"

#include <cstring>
#include <string_view>

#include "console/cp437/cp437.h"
#include "console/model/colours.h"
#include "console/model/decimal.h"
#include "console/terminal/terminal_modes.h"

namespace console {
namespace {

using terminal::Mode;
using terminal::ModeOff;
using terminal::ModeOn;

// Escape sequences, each with why it is sent; the modes and their resets are in terminal_modes.h.
constexpr std::string_view kHomeClear = "\x1b[H\x1b[2J";
// A frame drops a region with a bare DECSTBM (which homes the cursor) and places the cursor
// itself afterwards.
constexpr std::string_view kRegionResetInFrame = "\x1b[r";
constexpr std::string_view kReverseIndex = "\x1bM";  // at the region's top: scrolls down
constexpr char kLineFeed = '\n';                     // at the region's bottom: scrolls up
constexpr char kBell = '\a';

// The nearest xterm 256-colour indices to the VGA palette.
constexpr uint8_t kIndexed[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};

constexpr int kUnknown = -1;
constexpr int kRowBytes = kColumns * 2;
constexpr int kGapFillMax = 3;  // rewriting up to this many unchanged cells beats a move
constexpr int kMoveCost = 6;    // about what a cursor move costs, for choosing scrolls
constexpr int kMaxScrolls = 3;
// A frame this long or shorter goes out in one write that terminals read and show at once;
// a longer one hides the cursor while it is drawn, unless the terminal holds frames itself.
constexpr int kCursorHideMin = 1024;
constexpr int kSgrCost = 12;  // about what one colour change costs, for choosing scrolls
// A row that moved but for more cells than this is not worth carrying along in a scroll.
constexpr int kNearMatchMax = 8;
constexpr int kWholeRowCost = kColumns + kMoveCost;

// The halves of a cell's attribute that its glyph shows.
constexpr uint8_t kForeground = 1, kBackground = 2, kBoth = 3;
constexpr uint8_t kForegroundUnknown = 0x80;  // in the copy: an erased cell

int Digits(int n) {
    return n >= 100 ? 3 : (n >= 10 ? 2 : 1);
}
// A numeric parameter that may be left out when it is 1.
int CountCost(int n) {
    return n == 1 ? 0 : Digits(n);
}

// What a byte draws: its code point, or outside UTF-8 its look-alike (DEC ones apart).
char32_t DrawnGlyph(bool utf8, uint8_t byte) {
    if (utf8) return Cp437ToUnicode(byte);
    const FallbackGlyph g = Cp437Fallback(byte);
    return static_cast<char32_t>(static_cast<unsigned char>(g.character)) |
           (g.decGraphics ? 0x100 : 0);
}

// A space shows only its background. Every other glyph shows both colours, full blocks too:
// real fonts with line spacing leave a line of the background above and below a block.
void FillGlyphTables(Renderer& r) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t drawn = DrawnGlyph(r.capabilities.utf8, static_cast<uint8_t>(byte));
        r.halves[byte] = drawn == U' ' ? kBackground : kBoth;
        r.glyphKey[byte] = static_cast<uint8_t>(byte);
        for (int first = 0; first < byte; ++first) {
            if (DrawnGlyph(r.capabilities.utf8, static_cast<uint8_t>(first)) == drawn) {
                r.glyphKey[byte] = static_cast<uint8_t>(first);
                break;
            }
        }
    }
}

bool IsSpaceGlyph(const Renderer& r, uint8_t byte) {
    return r.halves[byte] == kBackground;
}

uint8_t ShownHalves(const Renderer& r, uint8_t byte) {
    return r.halves[byte];
}

bool SameGlyph(const Renderer& r, uint8_t a, uint8_t b) {
    return r.glyphKey[a] == r.glyphKey[b];
}

// Whether the terminal's cell, as the copy records it, looks like the wanted one; extra: halves
// that count beyond what the glyph shows.
bool LooksSame(const Renderer& r, const uint8_t* shown, const uint8_t* wanted, uint8_t extra) {
    if (shown[0] == wanted[0] && shown[1] == (wanted[1] & 0x7F)) return true;
    if (!SameGlyph(r, shown[0], wanted[0])) return false;
    const uint8_t halves = ShownHalves(r, wanted[0]) | extra;
    if ((halves & kForeground) &&
        ((shown[1] & kForegroundUnknown) || (shown[1] & 0x0F) != (wanted[1] & 0x0F))) {
        return false;
    }
    return !(halves & kBackground) || (shown[1] & 0x70) == (wanted[1] & 0x70);
}

struct Place {
    int column0, row0;
};

// Under the cursor both colours count: terminals draw the cursor in the cell's foreground, as
// the PC did.
uint8_t ExtraHalves(const Place& cursor, int column0, int row0) {
    return cursor.column0 == column0 && cursor.row0 == row0 ? kBoth : 0;
}

// Which cells of one row must be written: the one definition of "this cell changed", used by the
// scroll search, the row painter and the space runs alike.
struct RowDamage {
    bool changed[kColumns];
    int count;
};

// Target row targetRow0 drawn over what the copy has in row shownRow0. Counting stops past
// limit (the record is then incomplete, good only as "too many").
int MeasureDamage(const Renderer& r, const uint8_t* cells, int targetRow0, int shownRow0,
                  const Place& cursor, int limit, RowDamage& out) {
    out.count = 0;
    const uint8_t* target = cells + targetRow0 * kRowBytes;
    const uint8_t* shown = r.shown + shownRow0 * kRowBytes;
    if (!r.rowKnown[shownRow0]) {
        for (bool& changed : out.changed)
            changed = true;
        out.count = kColumns;
        return out.count;
    }
    if (std::memcmp(shown, target, kRowBytes) == 0) {
        for (bool& changed : out.changed)
            changed = false;
        return 0;
    }
    for (int c = 0; c < kColumns; ++c) {
        out.changed[c] =
            !LooksSame(r, shown + c * 2, target + c * 2, ExtraHalves(cursor, c, targetRow0));
        if (out.changed[c] && ++out.count > limit) return out.count;
    }
    return out.count;
}

// A rough byte cost of bringing a row up to date from its damage.
int DamageCost(const Renderer& r, int shownRow0, int count) {
    if (!r.rowKnown[shownRow0]) return kWholeRowCost;
    if (count == 0) return 0;
    return count + kMoveCost < kWholeRowCost ? count + kMoveCost : kWholeRowCost;
}

// The cheapest way to a cell, with its cost: an optional row step and an optional column step
// on the row it reaches, or one absolute place.
enum class RowStep : uint8_t { kNone, kUp, kDown, kPlace };
enum class ColumnStep : uint8_t {
    kNone,
    kReturn,
    kForward,
    kBack,
    kBackspace,
    kColumn,
    kReturnForward
};
struct CursorMove {
    RowStep rowStep;
    ColumnStep columnStep;
    int rows, columns;  // the step's count: rows up or down, columns forward or back
    int cost;           // bytes
};

CursorMove ChooseColumnMove(int fromColumn, int toColumn) {
    if (fromColumn == toColumn) return {RowStep::kNone, ColumnStep::kNone, 0, 0, 0};
    CursorMove best{RowStep::kNone, ColumnStep::kColumn, 0, toColumn, 3 + Digits(toColumn)};
    if (toColumn == 1) return {RowStep::kNone, ColumnStep::kReturn, 0, 0, 1};  // CR
    const int returnForward = 1 + 3 + CountCost(toColumn - 1);
    if (returnForward < best.cost) {
        best = {RowStep::kNone, ColumnStep::kReturnForward, 0, toColumn - 1, returnForward};
    }
    if (fromColumn != kUnknown) {
        const int distance = toColumn > fromColumn ? toColumn - fromColumn : fromColumn - toColumn;
        if (toColumn == fromColumn - 1) {
            return {RowStep::kNone, ColumnStep::kBackspace, 0, 1, 1};  // BS: one byte
        }
        // A relative move wins ties: it needs no column number.
        if (3 + CountCost(distance) <= best.cost) {
            best = {RowStep::kNone,
                    toColumn > fromColumn ? ColumnStep::kForward : ColumnStep::kBack, 0, distance,
                    3 + CountCost(distance)};
        }
    }
    return best;
}

// CUU/CUD keep the column but stop at a scroll region's margins: not while one is set.
CursorMove ChooseMove(int fromColumn, int fromRow, int toColumn, int toRow, bool regionSet) {
    if (fromRow == toRow) return ChooseColumnMove(fromColumn, toColumn);
    const int place = 3 + (toRow != 1 || toColumn != 1 ? Digits(toRow) : 0) +
                      (toColumn != 1 ? 1 + Digits(toColumn) : 0);  // CUP, omitting the 1s
    if (fromRow != kUnknown && !regionSet) {
        const int distance = toRow > fromRow ? toRow - fromRow : fromRow - toRow;
        CursorMove move = ChooseColumnMove(fromColumn, toColumn);
        move.cost += 3 + CountCost(distance);
        if (move.cost < place) {
            move.rowStep = toRow > fromRow ? RowStep::kDown : RowStep::kUp;
            move.rows = distance;
            return move;
        }
    }
    return {RowStep::kPlace, ColumnStep::kNone, 0, 0, place};
}

// Appends to the frame and follows the terminal's cursor, SGR and character set.
struct Writer {
    Frame& frame;
    Renderer& renderer;
    int column, row;  // kUnknown when not known
    int attribute;    // kUnknown, or both halves known
    bool decActive;
    int regionTop0, regionBottom0;  // the terminal's scroll region; -1 unknown

    // CUU and CUD stop at a region's margins: no relative vertical moves while one may be set.
    bool RegionSet() const { return regionTop0 != 0 || regionBottom0 != kRows - 1; }
    void ResetRegion() {
        if (!RegionSet()) return;
        Put(kRegionResetInFrame);
        row = column = kUnknown;
        regionTop0 = 0;
        regionBottom0 = kRows - 1;
    }

    void Put(std::string_view text) {
        const int room = kFrameMax - frame.length;
        const int n = static_cast<int>(text.size()) < room ? static_cast<int>(text.size()) : room;
        std::memcpy(frame.bytes + frame.length, text.data(), n);
        frame.length += n;
    }
    void Put(char c) {
        if (frame.length < kFrameMax) frame.bytes[frame.length++] = c;
    }
    void PutNumber(int n) {
        const DecimalText digits = FormatDecimal(n);
        Put(digits.View());
    }
    void Csi() { Put("\x1b["); }
    // CSI n final, n left out when it is 1.
    void CsiCount(int n, char final) {
        Csi();
        if (n != 1) PutNumber(n);
        Put(final);
    }

    void MoveTo(int toColumn, int toRow) {
        const CursorMove m = ChooseMove(column, row, toColumn, toRow, RegionSet());
        switch (m.rowStep) {
            case RowStep::kNone:
                break;
            case RowStep::kUp:
                CsiCount(m.rows, 'A');  // CUU
                break;
            case RowStep::kDown:
                CsiCount(m.rows, 'B');  // CUD
                break;
            case RowStep::kPlace:
                Csi();  // CUP
                if (toRow != 1 || toColumn != 1) PutNumber(toRow);
                if (toColumn != 1) {
                    Put(';');
                    PutNumber(toColumn);
                }
                Put('H');
                break;
        }
        switch (m.columnStep) {
            case ColumnStep::kNone:
                break;
            case ColumnStep::kReturn:
                Put('\r');  // CR: column 1 of the same row
                break;
            case ColumnStep::kForward:
                CsiCount(m.columns, 'C');  // CUF
                break;
            case ColumnStep::kBack:
                CsiCount(m.columns, 'D');  // CUB
                break;
            case ColumnStep::kBackspace:
                Put('\b');  // never from column 1 or past column 80, where terminals differ
                break;
            case ColumnStep::kColumn:
                Csi();  // CHA: a column of the same row, also after a glyph of uncertain width
                PutNumber(m.columns);
                Put('G');
                break;
            case ColumnStep::kReturnForward:
                Put('\r');
                CsiCount(m.columns, 'C');
                break;
        }
        column = toColumn;
        row = toRow;
    }

    void PutColour(int colour, bool background) {
        switch (renderer.capabilities.colours) {
            case ColourMode::kSixteen:
                if (background) {
                    PutNumber(40 + kAnsiColourOrder[colour & 7]);
                } else {
                    PutNumber((colour < 8 ? 30 : 90) + kAnsiColourOrder[colour & 7]);  // never bold
                }
                break;
            case ColourMode::kIndexed256:
                Put(background ? "48;5;" : "38;5;");
                PutNumber(kIndexed[colour]);
                break;
            case ColourMode::kTrueColour:
                Put(background ? "48;2;" : "38;2;");
                PutNumber(kVgaPalette[colour].r);
                Put(';');
                PutNumber(kVgaPalette[colour].g);
                Put(';');
                PutNumber(kVgaPalette[colour].b);
                break;
        }
    }

    // Only the halves asked for are brought to the wanted colours. Bit 7 (blink) is used by no
    // picture and not shown.
    void SetAttribute(int wanted, uint8_t halves) {
        wanted &= 0x7F;
        const bool unknown = attribute == kUnknown;
        const bool foreground =
            unknown || ((halves & kForeground) && (attribute & 0x0F) != (wanted & 0x0F));
        const bool background =
            unknown || ((halves & kBackground) && (attribute & 0x70) != (wanted & 0x70));
        if (!foreground && !background) return;
        Csi();
        if (foreground) PutColour(AttributeForeground(static_cast<uint8_t>(wanted)), false);
        if (foreground && background) Put(';');
        if (background) PutColour(AttributeBackground(static_cast<uint8_t>(wanted)), true);
        Put('m');
        attribute =
            ((foreground ? wanted : attribute) & 0x0F) | ((background ? wanted : attribute) & 0x70);
    }

    void SetDec(bool on) {
        if (on == decActive) return;
        Put(on ? ModeOn(Mode::kDecGraphics) : ModeOff(Mode::kDecGraphics));
        decActive = on;
    }

    void PutGlyph(uint8_t byte) {
        if (renderer.capabilities.utf8) {
            const Utf8Glyph& g = Cp437ToUtf8(byte);
            Put(std::string_view(g.bytes, g.length));
            // A few terminals draw some symbols two cells wide: do not trust the cursor then.
            if (g.length > 1 && !IsBoxOrBlock(byte)) {
                column = kUnknown;
                return;
            }
        } else {
            const FallbackGlyph g = Cp437Fallback(byte);
            SetDec(g.decGraphics);
            Put(g.character);
        }
        if (column != kUnknown) ++column;
        if (column > kColumns) column = kUnknown;  // stays at 80, or moved on to 81
    }

    // Writes the cell and records in the copy what the terminal now has there.
    void PutCell(uint8_t glyph, int wanted, uint8_t* shown, uint8_t halves) {
        SetAttribute(wanted, halves);
        PutGlyph(glyph);
        shown[0] = glyph;
        shown[1] = static_cast<uint8_t>(attribute);
    }

    void PutFrameStart() {
        if (renderer.capabilities.synchronizedOutput) Put(ModeOn(Mode::kSynchronizedOutput));
    }
    void PutFrameEnd() {
        if (renderer.capabilities.synchronizedOutput) Put(ModeOff(Mode::kSynchronizedOutput));
    }
};

// About what one colour change costs in the terminal's colour form, for choosing erases.
int SgrCost(const Renderer& r) {
    switch (r.capabilities.colours) {
        case ColourMode::kSixteen:
            return 7;
        case ColourMode::kIndexed256:
            return 14;
        case ColourMode::kTrueColour:
            return 22;
    }
    return 14;
}

// What drawing a row costs after a scroll exposed it filled with background fill (the
// terminal's erase takes the background in force): cells that are not spaces of that
// background are written, a colour change where the shown colours change, a long run of
// spaces of one background goes as an erase, a long gap as a move.
int FilledRowCost(const Renderer& r, const uint8_t* cells, int row0, int fill) {
    const uint8_t* row = cells + row0 * kRowBytes;
    const int sgr = SgrCost(r);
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
        if (gap > 0) cost += gap <= kGapFillMax ? gap : kMoveCost;
        if (bg != background) cost += sgr;
        background = bg;
        if (IsSpaceGlyph(r, glyph)) {
            int end = c;
            while (end < kColumns && IsSpaceGlyph(r, row[end * 2]) &&
                   AttributeBackground(row[end * 2 + 1]) == bg) {
                ++end;
            }
            cost += end - c < 5 ? end - c : 5;  // ECH
            last = end - 1;
            c = end;
            continue;
        }
        if (fg != foreground) cost += sgr;
        foreground = fg;
        cost += r.capabilities.utf8 && glyph >= 0x80 ? 3 : 1;
        last = c;
        ++c;
    }
    return cost;
}

// The fill that costs least for the exposed rows [first0, first0 + count), counting the colour
// change before the scroll when the fill is not the background in force (-1: unknown).
struct Fill {
    int background;
    int cost;
};
Fill BestFill(const Renderer& r, const uint8_t* cells, int first0, int count, int inForce) {
    Fill best{-1, 0};
    for (int fill = 0; fill < 8; ++fill) {
        int cost = fill == inForce ? 0 : SgrCost(r);
        for (int i = first0; i < first0 + count; ++i)
            cost += FilledRowCost(r, cells, i, fill);
        if (best.background < 0 || cost < best.cost) best = {fill, cost};
    }
    return best;
}

// What a row a scroll exposes costs, in the same rough terms as a row drawn in place: the cells
// that are not spaces of the background most spaces have.
int ExposedRowCost(const Renderer& r, const uint8_t* cells, int row0) {
    if (!r.capabilities.backgroundErase) return kWholeRowCost;
    int spaces[8] = {};
    const uint8_t* row = cells + row0 * kRowBytes;
    for (int c = 0; c < kColumns; ++c) {
        if (IsSpaceGlyph(r, row[c * 2])) ++spaces[AttributeBackground(row[c * 2 + 1])];
    }
    int most = 0;
    for (int b = 1; b < 8; ++b)
        most = spaces[b] > spaces[most] ? b : most;
    const int others = kColumns - spaces[most];
    return others == 0 ? kSgrCost : others + kMoveCost + kSgrCost;
}

struct Scroll {
    int top0, bottom0;  // region rows, 0-based inclusive
    int shift;          // > 0: content moves up by shift; < 0: down
    int saving;
};

// The block move that saves the most bytes, if any saves some. Rows need not match exactly:
// a row that moved but for a few cells (the pager's position marker) still rides the scroll.
Scroll BestScroll(const Renderer& r, const uint8_t* cells, const Place& cursor,
                  const int (&cost)[kRows], const int (&exposed)[kRows],
                  const bool (&moved)[kRows]) {
    Scroll best{0, 0, 0, 0};
    for (int shift = -(kRows - 1); shift <= kRows - 1; ++shift) {
        if (shift == 0) continue;
        const int magnitude = shift > 0 ? shift : -shift;
        // kept[i]: target row i drawn over the shown row i + shift.
        // Changed rows first: only they can gain, and most shifts gain nothing.
        int kept[kRows];
        bool any = false;
        for (int pass = 0; pass < 2; ++pass) {
            for (int i = 0; i < kRows; ++i) {
                if ((cost[i] > 0) != (pass == 0)) continue;
                const int from = i + shift;
                kept[i] = kWholeRowCost;
                if (from >= 0 && from < kRows) {
                    const int limit =
                        cost[i] < kNearMatchMax + kMoveCost ? cost[i] : kNearMatchMax + kMoveCost;
                    RowDamage candidate;
                    const int count =
                        MeasureDamage(r, cells, i, from, cursor, limit - kMoveCost, candidate);
                    if (count + kMoveCost <= limit || count == 0)
                        kept[i] = DamageCost(r, from, count);
                }
                any = any || kept[i] < cost[i];
            }
            if (!any) break;
        }
        if (!any) continue;
        // Sums from the top of what keeping or exposing each row saves, for any region at once.
        int keptSum[kRows + 1] = {}, exposedSum[kRows + 1] = {};
        for (int i = 0; i < kRows; ++i) {
            keptSum[i + 1] = keptSum[i] + cost[i] - kept[i];
            exposedSum[i + 1] = exposedSum[i] + cost[i] - exposed[i];
        }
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
                const int net = saving - (16 + magnitude + kMoveCost);
                if (net > best.saving) best = {top0, bottom0, shift, net};
            }
        }
    }
    return best;
}

// The cell the cursor is on, when a scroll moves it and its new look is a plain character in the
// colours in force: written before the scroll, it rides along, and no move comes back for it.
void PutRidingCell(Writer& w, const uint8_t* cells, const Place& cursor, const Scroll& s) {
    if (w.column == kUnknown || w.row == kUnknown || w.attribute == kUnknown || w.decActive) return;
    const int shown0 = w.row - 1, column0 = w.column - 1, target0 = shown0 - s.shift;
    if (shown0 < s.top0 || shown0 > s.bottom0 || target0 < s.top0 || target0 > s.bottom0) return;
    Renderer& r = w.renderer;
    uint8_t* shown = r.shown + (shown0 * kColumns + column0) * 2;
    const uint8_t* target = cells + (target0 * kColumns + column0) * 2;
    const uint8_t written[2] = {target[0], static_cast<uint8_t>(w.attribute)};
    const uint8_t extra = ExtraHalves(cursor, column0, target0);
    if (!r.rowKnown[shown0] || target[0] < 0x20 || target[0] >= 0x7F ||
        LooksSame(r, shown, target, extra) || !LooksSame(r, written, target, extra)) {
        return;
    }
    w.PutGlyph(target[0]);
    shown[0] = written[0];
    shown[1] = written[1];
}

void ApplyScroll(Writer& w, const uint8_t* cells, const Place& cursor, const Scroll& s) {
    PutRidingCell(w, cells, cursor, s);
    Renderer& r = w.renderer;
    const int magnitude = s.shift > 0 ? s.shift : -s.shift;
    const int exposedTop0 = s.shift > 0 ? s.bottom0 - magnitude + 1 : s.top0;
    int background = -1;
    if (r.capabilities.backgroundErase) {
        // The exposed rows take the SGR background in force: change it only when drawing them
        // over another one saves more than the change costs.
        const int inForce = w.attribute == kUnknown ? -1 : AttributeBackground(w.attribute);
        const Fill fill = BestFill(r, cells, exposedTop0, magnitude, inForce);
        if (fill.background != inForce) {
            const int foreground = w.attribute == kUnknown ? 7 : AttributeForeground(w.attribute);
            w.SetAttribute(foreground | fill.background << 4, kBackground);
        }
        background = fill.background;
    }
    const int kept = s.bottom0 - s.top0 + 1 - magnitude;
    uint8_t* region = r.shown + s.top0 * kRowBytes;
    bool* known = r.rowKnown + s.top0;
    if (s.shift > 0) {
        std::memmove(region, region + magnitude * kRowBytes, kept * kRowBytes);
        std::memmove(known, known + magnitude, kept * sizeof(bool));
    } else {
        std::memmove(region + magnitude * kRowBytes, region, kept * kRowBytes);
        std::memmove(known + magnitude, known, kept * sizeof(bool));
    }
    for (int i = exposedTop0; i < exposedTop0 + magnitude; ++i) {
        r.rowKnown[i] = background >= 0;
        if (background < 0) continue;  // default colours: drawn whole
        uint8_t* row = r.shown + i * kRowBytes;
        for (int c = 0; c < kColumns; ++c) {
            row[c * 2] = ' ';
            row[c * 2 + 1] = static_cast<uint8_t>(kForegroundUnknown | background << 4);
        }
    }

    if (w.regionTop0 != s.top0 || w.regionBottom0 != s.bottom0) {
        w.Csi();  // DECSTBM: the region; also homes the cursor
        w.PutNumber(s.top0 + 1);
        w.Put(';');
        w.PutNumber(s.bottom0 + 1);
        w.Put('r');
        w.row = w.column = kUnknown;
        w.regionTop0 = s.top0;
        w.regionBottom0 = s.bottom0;
    }
    // LF and ESC M leave the cursor where it was: at the column where the row they expose
    // changes first, that row is drawn next without a move.
    const int edge0 = s.shift > 0 ? s.bottom0 : s.top0;
    RowDamage edge;
    MeasureDamage(r, cells, edge0, edge0, cursor, kColumns, edge);
    int first0 = 0;
    while (first0 < kColumns - 1 && !edge.changed[first0])
        ++first0;
    w.MoveTo(first0 + 1, edge0 + 1);
    for (int i = 0; i < magnitude; ++i) {
        if (s.shift > 0) {
            w.Put(kLineFeed);
        } else {
            w.Put(kReverseIndex);
        }
    }
}

// The frame's damage, a record per row; scrolls carry it along, as the rows of the region now
// show other cells.
struct FrameDamage {
    RowDamage rows[kRows];
};

void MeasureRows(const Renderer& r, const uint8_t* cells, const Place& cursor, int first0,
                 int last0, FrameDamage& damage) {
    for (int row0 = first0; row0 <= last0; ++row0)
        MeasureDamage(r, cells, row0, row0, cursor, kColumns, damage.rows[row0]);
}

void PutScrolls(Writer& w, const uint8_t* cells, const Place& cursor, FrameDamage& damage) {
    bool moved[kRows] = {};
    for (int attempt = 0; attempt < kMaxScrolls; ++attempt) {
        int cost[kRows], exposed[kRows];
        for (int row0 = 0; row0 < kRows; ++row0) {
            cost[row0] = DamageCost(w.renderer, row0, damage.rows[row0].count);
            exposed[row0] = ExposedRowCost(w.renderer, cells, row0);
        }
        const Scroll s = BestScroll(w.renderer, cells, cursor, cost, exposed, moved);
        if (s.saving <= 0) return;
        ApplyScroll(w, cells, cursor, s);
        for (int row0 = s.top0; row0 <= s.bottom0; ++row0)
            moved[row0] = true;
        MeasureRows(w.renderer, cells, cursor, s.top0, s.bottom0, damage);
    }
}

// With background-colour erase, a run of spaces of one background from column c may go out as
// ECH (the cursor stays). The run's end, and whether erasing it beats writing its spaces.
struct EraseRun {
    int end;
    bool worth;
};
EraseRun SpaceRun(const Renderer& r, const uint8_t* target, const RowDamage& damage, int row0,
                  int c, const Place& cursor) {
    const int background = target[c * 2 + 1] & 0x70;
    int end = c;
    int differing = 0;
    while (end < kColumns && IsSpaceGlyph(r, target[end * 2]) &&
           (target[end * 2 + 1] & 0x70) == background && !ExtraHalves(cursor, end, row0)) {
        if (damage.changed[end]) ++differing;
        ++end;
    }
    // ECH leaves the cursor where it was: a move past the run only when more follows.
    bool more = false;
    for (int k = end; k < kColumns && !more; ++k)
        more = damage.changed[k];
    const int n = end - c;
    const int erase = 3 + CountCost(n) + (more ? 3 + CountCost(n) : 0);
    return {end, differing > erase};
}

void PutRow(Writer& w, const uint8_t* cells, int row0, const Place& cursor,
            const RowDamage& damage) {
    Renderer& r = w.renderer;
    uint8_t* shown = r.shown + row0 * kRowBytes;
    const uint8_t* target = cells + row0 * kRowBytes;
    int c = 0;
    int runEnd = 0;  // a run of spaces looked at and not worth erasing ends here
    while (c < kColumns) {
        const uint8_t extra = ExtraHalves(cursor, c, row0);
        if (!damage.changed[c]) {
            ++c;
            continue;
        }
        if (r.capabilities.backgroundErase && c >= runEnd &&
            ShownHalves(r, target[c * 2]) == kBackground && extra == 0) {
            const EraseRun run = SpaceRun(r, target, damage, row0, c, cursor);
            runEnd = run.end;
            if (run.worth) {
                const int end = run.end;
                w.MoveTo(c + 1, row0 + 1);
                w.SetAttribute(target[c * 2 + 1], kBackground);
                w.CsiCount(end - c, 'X');  // ECH: erase in the background in force
                for (int g = c; g < end; ++g) {
                    shown[g * 2] = ' ';
                    shown[g * 2 + 1] =
                        static_cast<uint8_t>(kForegroundUnknown | (w.attribute & 0x70));
                }
                c = end;
                continue;
            }
        }
        // Unchanged cells just before this one cost less rewritten than skipped by a move, when
        // plain ASCII in the colours in force shows them as they are.
        if (w.row == row0 + 1 && w.column != kUnknown && w.column - 1 < c &&
            c - (w.column - 1) <= kGapFillMax && !w.decActive) {
            bool cheap = true;
            for (int g = w.column - 1; g < c && cheap; ++g) {
                const uint8_t written[2] = {target[g * 2], static_cast<uint8_t>(w.attribute)};
                cheap = target[g * 2] >= 0x20 && target[g * 2] < 0x7F &&
                        LooksSame(r, written, target + g * 2, ExtraHalves(cursor, g, row0));
            }
            if (cheap) {
                for (int g = w.column - 1; g < c; ++g) {
                    w.PutGlyph(target[g * 2]);
                    shown[g * 2] = target[g * 2];
                    shown[g * 2 + 1] = static_cast<uint8_t>(w.attribute);
                }
            }
        }
        w.MoveTo(c + 1, row0 + 1);
        uint8_t halves = ShownHalves(r, target[c * 2]) | extra;
        int attribute = target[c * 2 + 1] & 0x7F;
        // The half this glyph hides may as well take what the next cell needs: one SGR, not two.
        if (halves != kBoth && c + 1 < kColumns && w.attribute != kUnknown) {
            const uint8_t* next = target + (c + 1) * 2;
            const uint8_t hidden = kBoth & ~halves;
            const int mask = hidden == kForeground ? 0x0F : 0x70;
            const uint8_t nextHalves = ShownHalves(r, next[0]) | ExtraHalves(cursor, c + 1, row0);
            if (damage.changed[c + 1] && (nextHalves & hidden) &&
                (next[1] & mask) != (w.attribute & mask)) {
                attribute = (attribute & ~mask) | (next[1] & mask);
                halves = kBoth;
            }
        }
        w.PutCell(target[c * 2], attribute, shown + c * 2, halves);
        ++c;
    }
    r.rowKnown[row0] = true;
}

// The row the cursor is on first (after a scroll, the row it exposed, from the column the scroll
// left it at), then the others from the top: no move to the first row's changes.
void PutRows(Writer& w, const uint8_t* cells, const Place& cursor, const FrameDamage& damage) {
    const int start0 = w.row == kUnknown ? -1 : w.row - 1;
    if (start0 >= 0) PutRow(w, cells, start0, cursor, damage.rows[start0]);
    for (int row0 = 0; row0 < kRows; ++row0) {
        if (row0 != start0) PutRow(w, cells, row0, cursor, damage.rows[row0]);
    }
}

bool NoDamage(const FrameDamage& damage) {
    for (const RowDamage& row : damage.rows) {
        if (row.count != 0) return false;
    }
    return true;
}

// Alt keys as ESC and the key: xterm sets bit 7 instead by default, which reads as a typed
// accented letter. The user's own setting is saved once and comes back on the way out.
void PutKeyboardModes(Writer& w) {
    if (!w.renderer.altSettingSaved) w.Put(terminal::kSaveMetaSendsEscape);
    w.renderer.altSettingSaved = true;
    w.Put(ModeOn(Mode::kMetaSendsEscape));
}

void PutTooSmall(Writer& w, int columns, int rows) {
    PutKeyboardModes(w);
    w.ResetRegion();
    w.Put(ModeOff(Mode::kColours));
    w.Put(kHomeClear);
    w.Put("needs 80x25, now ");
    w.PutNumber(columns);
    w.Put('x');
    w.PutNumber(rows);
}

}  // namespace

void StartRenderer(Renderer& renderer, const TerminalCapabilities& capabilities) {
    std::memset(&renderer, 0, sizeof renderer);
    renderer.capabilities = capabilities;
    FillGlyphTables(renderer);
    ForgetScreen(renderer);
    renderer.regionTop0 = 0;  // a terminal starts with the whole screen as its region
    renderer.regionBottom0 = kRows - 1;
}

void ForgetScreen(Renderer& renderer) {
    renderer.screenKnown = false;
    for (bool& known : renderer.rowKnown)
        known = false;
    renderer.shownAttribute = kUnknown;
    renderer.shownColumn = renderer.shownRow = kUnknown;
    renderer.messageColumns = renderer.messageRows = 0;
    renderer.regionTop0 = renderer.regionBottom0 = kUnknown;
}

void ChangeCapabilities(Renderer& renderer, const TerminalCapabilities& capabilities) {
    const TerminalCapabilities& old = renderer.capabilities;
    const bool cellsDiffer = old.colours != capabilities.colours || old.utf8 != capabilities.utf8;
    renderer.capabilities = capabilities;
    if (!cellsDiffer) return;
    FillGlyphTables(renderer);
    for (bool& known : renderer.rowKnown)
        known = false;
    renderer.shownAttribute = kUnknown;
}

void BuildFrame(Renderer& r, const uint8_t* cells, int cursorColumn, int cursorRow, int columns,
                int rows, bool beep, Frame& frame) {
    frame.length = 0;
    if (columns == 0 && rows == 0) {
        columns = kColumns;
        rows = kRows;
    }
    cursorColumn = cursorColumn < 1 ? 1 : (cursorColumn > kColumns ? kColumns : cursorColumn);
    cursorRow = cursorRow < 1 ? 1 : (cursorRow > kRows ? kRows : cursorRow);
    const bool tooSmall = columns < kColumns || rows < kRows;
    if (tooSmall) {
        const bool messageShown = r.messageColumns == columns && r.messageRows == rows;
        if (messageShown && !beep) return;
        Writer w{frame, r, kUnknown, kUnknown, kUnknown, false, r.regionTop0, r.regionBottom0};
        w.PutFrameStart();
        if (!messageShown) {
            ForgetScreen(r);
            PutTooSmall(w, columns, rows);
            r.messageColumns = columns;
            r.messageRows = rows;
            r.regionTop0 = w.regionTop0;
            r.regionBottom0 = w.regionBottom0;
        }
        if (beep) w.Put(kBell);
        w.PutFrameEnd();
        return;
    }
    if (r.messageColumns != 0) ForgetScreen(r);
    const Place cursor{cursorColumn - 1, cursorRow - 1};
    FrameDamage damage;
    if (r.screenKnown) {
        MeasureRows(r, cells, cursor, 0, kRows - 1, damage);
        if (NoDamage(damage) && r.shownColumn == cursorColumn && r.shownRow == cursorRow && !beep) {
            return;
        }
    }

    Writer w{frame,          r, r.shownColumn, r.shownRow, r.shownAttribute, false, r.regionTop0,
             r.regionBottom0};
    w.PutFrameStart();
    const int bodyStart = frame.length;
    const bool firstFrame = !r.screenKnown;
    if (!r.screenKnown) {
        w.Put(ModeOn(Mode::kAutowrapOff));
        if (r.capabilities.cursorShape) w.Put(ModeOn(Mode::kCursorShape));
        PutKeyboardModes(w);
        w.Put(ModeOff(Mode::kColours));  // the clear below uses default colours
        w.ResetRegion();
        w.Put(kHomeClear);
        w.column = w.row = 1;
        w.attribute = kUnknown;
        for (bool& known : r.rowKnown)
            known = false;
        r.screenKnown = true;
        MeasureRows(r, cells, cursor, 0, kRows - 1, damage);
    } else {
        PutScrolls(w, cells, cursor, damage);
    }
    PutRows(w, cells, cursor, damage);
    w.SetDec(false);
    w.MoveTo(cursorColumn, cursorRow);
    if (beep) w.Put(kBell);
    if (!r.capabilities.synchronizedOutput && frame.length - bodyStart > kCursorHideMin &&
        frame.length + 12 <= kFrameMax) {
        constexpr std::string_view hide = ModeOn(Mode::kHiddenCursor);
        std::memmove(frame.bytes + bodyStart + hide.size(), frame.bytes + bodyStart,
                     frame.length - bodyStart);
        std::memcpy(frame.bytes + bodyStart, hide.data(), hide.size());
        frame.length += static_cast<int>(hide.size());
        w.Put(ModeOff(Mode::kHiddenCursor));
    } else if (firstFrame) {
        w.Put(ModeOff(Mode::kHiddenCursor));  // the PC's cursor shows, whoever hid it before
    }
    w.PutFrameEnd();
    r.shownColumn = cursorColumn;
    r.shownRow = cursorRow;
    r.shownAttribute = w.attribute;
    r.regionTop0 = w.regionTop0;
    r.regionBottom0 = w.regionBottom0;
}

}  // namespace console
