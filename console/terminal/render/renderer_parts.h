// What the renderer's files share: how cells look and which changed (renderer_cells.cpp), the
// sequences a frame sends over the terminal's state (renderer_output.cpp), and the cost search
// (renderer_search.cpp). Nothing outside the renderer includes this.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/terminal/dialects.h"
#include "console/terminal/render/renderer.h"

namespace console::render {

constexpr int kUnknown = -1;
constexpr int kRowBytes = kColumns * 2;

// The halves of a cell's attribute that its glyph shows.
constexpr uint8_t kForeground = 1, kBackground = 2, kBoth = 3;
constexpr uint8_t kForegroundUnknown = 0x80;  // in the copy: an erased cell

struct Place {
    int column0, row0;
};

// Columns [left0, right0] of a row: what a scroll between left and right margins moves.
struct Span {
    int left0, right0;
    friend constexpr bool operator==(Span, Span) = default;
};
constexpr Span kFullWidth{0, kColumns - 1};

// The terminal's left and right margins narrow what CR, BS, CUF, CUB and glyphs do.
inline bool MarginsNarrow(const TerminalState& t) {
    return t.marginMode == 1 && !(Span{t.marginLeft0, t.marginRight0} == kFullWidth);
}
inline Span Margins(const TerminalState& t) {
    return t.marginMode == 1 ? Span{t.marginLeft0, t.marginRight0} : kFullWidth;
}

// *** renderer_cells.cpp: looks and damage ***

// Which glyphs look alike and which halves of the attribute each shows, for the locale's glyphs.
void FillGlyphTables(Renderer& r);

inline uint8_t ShownHalves(const Renderer& r, uint8_t byte) {
    return r.halves[byte];
}
// A space shows only its background.
inline bool IsSpaceGlyph(const Renderer& r, uint8_t byte) {
    return r.halves[byte] == kBackground;
}
// Under the cursor both colours count: terminals draw the cursor in the cell's foreground, as
// the PC did.
inline uint8_t ExtraHalves(const Place& cursor, int column0, int row0) {
    return cursor.column0 == column0 && cursor.row0 == row0 ? kBoth : 0;
}
// Whether the terminal's cell, as the copy records it, looks like the wanted one; extra: halves
// that count beyond what the glyph shows.
bool LooksSame(const Renderer& r, const uint8_t* shown, const uint8_t* wanted, uint8_t extra);

// Which cells of one row must be written: the one definition of "this cell changed", used by the
// scroll search, the row painter and the space runs alike.
struct RowDamage {
    bool changed[kColumns];
    int count;
};
// Target row targetRow0 drawn over what the copy has in row shownRow0 within span, and in its
// own row outside it. Counting stops past limit (the record is then incomplete, good only as
// "too many").
int MeasureDamage(const Renderer& r, const uint8_t* cells, int targetRow0, int shownRow0,
                  const Place& cursor, int limit, RowDamage& out, Span span = kFullWidth);

// The frame's damage, a record per row; scrolls carry it along, as the rows of the region now
// show other cells.
struct FrameDamage {
    RowDamage rows[kRows];
};
void MeasureRows(const Renderer& r, const uint8_t* cells, const Place& cursor, int first0,
                 int last0, FrameDamage& damage);
bool NoDamage(const FrameDamage& damage);

// *** renderer_output.cpp: the frame's bytes and what they do to the terminal's state ***

struct Output {
    Frame& frame;
    TerminalState& terminal;
    const TerminalCapabilities& capabilities;
    // The place the frame leaves the cursor at (1-based; 0: none). From the last time the cursor
    // came there in known colours, the bytes wait in tail (room for kFrameMax; nullptr: no
    // waiting), so that a DECSC can go before them once the frame's end shows it pays, and the
    // SGR then in force is kept (kUnknown: the cursor has not come there).
    int lastColumn = 0, lastRow = 0;
    char* tail = nullptr;
    int tailLength = 0;
    int saveAttribute = kUnknown;
    int firstGlyphAttribute = kUnknown;  // the SGR in force for the frame's first glyph
    uint16_t glyphsIn[128] = {};         // the frame's glyphs written in each SGR
};

void PutText(Output& out, std::string_view text);
void PutNumber(Output& out, int n);
void PutSequence(Output& out, Sequence sequence);
// The sequence with one count, left out when it is 1.
void PutCount(Output& out, Sequence sequence, int n);
void PutMode(Output& out, Mode mode, bool on);
// CUU and CUD stop at a region's margins: no relative vertical moves while one may be set.
bool RegionSet(const TerminalState& t);
void PutScrollRegion(Output& out, int top0, int bottom0);
void ResetScrollRegion(Output& out);
// DECLRMM set (once) and the margins brought to span.
void PutScrollMargins(Output& out, Span span);
// DECLRMM reset where it may be set: the full width for what a repaint draws.
void ResetMarginMode(Output& out);
void PutCursorMove(Output& out, int column, int row);
// Where the cursor is now counts as its last arrival at the frame's last place, if it is there:
// what follows waits in the tail.
void NoteArrival(Output& out);
// The frame's last cursor place: a move there, or DECRC of a DECSC put in where the cursor last
// came there, before the tail, which also brings back the colours then in force; whichever costs
// less. The tail then follows, and nothing waits any more.
void PutLastCursor(Output& out, const SearchCosts& costs);
// Only the halves asked for are brought to the wanted colours.
void PutColours(Output& out, int wanted, uint8_t halves);
void PutDecGraphics(Output& out, bool on);
// The glyph of a CP437 byte at the cursor, which then moves on where its width is certain.
void PutGlyph(Output& out, uint8_t byte);

// *** renderer_search.cpp: the cost search ***

// The cheapest way to a cell, with its cost: an optional row step and an optional column step
// on the row it reaches, or one absolute place.
enum class RowStep : uint8_t { kNone, kUp, kDown, kLineFeed, kPlace };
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
// From where the terminal's cursor is, within its region and margins.
CursorMove ChooseMove(OutputDialect d, const TerminalState& from, int toColumn, int toRow);

// Bytes of a count parameter that is left out when it is 1.
int CountBytes(int n);

// A rough byte cost of bringing a row up to date from its damage.
int DamageCost(const Renderer& r, int shownRow0, int count);

// The fill that costs least for span's cells of the exposed rows [first0, first0 + count),
// counting the colour change before the scroll when the fill is not the background in force
// (-1: unknown).
struct Fill {
    int background;
    int cost;
};
Fill BestFill(const Renderer& r, const uint8_t* cells, int first0, int count, int inForce,
              Span span);

struct Scroll {
    int top0, bottom0;  // region rows, 0-based inclusive
    Span span;          // the columns that move
    int shift;          // > 0: content moves up by shift; < 0: down
    int saving;
};
// The block move that saves the most bytes over the rows' damage, if any saves some; rows moved
// by an earlier scroll of the frame stay where they are.
Scroll BestScroll(const Renderer& r, const uint8_t* cells, const Place& cursor,
                  const FrameDamage& damage, const bool (&moved)[kRows]);

}  // namespace console::render
