// The renderer: diff of display memory against the terminal's copy, block scrolls, SGR from the
// PC attribute through constant colour maps, CP437 glyphs in UTF-8 or the DEC/ASCII fallback.
#include "console/renderer.h"

#include <cstring>
#include <string_view>

#include "console/cp437.h"

namespace console {
namespace {

// Escape sequences, each with why it is sent.
constexpr std::string_view kSyncBegin = "\x1b[?2026h";  // terminal holds the frame until the end
constexpr std::string_view kSyncEnd = "\x1b[?2026l";
constexpr std::string_view kCursorHide = "\x1b[?25l";  // no cursor flying across the screen
constexpr std::string_view kCursorShow = "\x1b[?25h";  // the PC's cursor is always visible
constexpr std::string_view kAutowrapOff = "\x1b[?7l";  // cell (80,25) must not scroll
constexpr std::string_view kResetSgr = "\x1b[0m";      // the clear below uses default colours
constexpr std::string_view kHomeClear = "\x1b[H\x1b[2J";
constexpr std::string_view kRegionReset = "\x1b[r";     // also homes the cursor
constexpr std::string_view kReverseIndex = "\x1bM";     // at the region's top: scrolls down
constexpr std::string_view kDecGraphicsOn = "\x1b(0";   // G0 = DEC special graphics
constexpr std::string_view kDecGraphicsOff = "\x1b(B";  // G0 = ASCII
constexpr char kLineFeed = '\n';                        // at the region's bottom: scrolls up
constexpr char kBell = '\a';

// PC colour n is ANSI colour kAnsi[n mod 8]: the PC has blue in bit 0, ANSI red.
constexpr uint8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kIndexed[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};
struct Rgb {
    uint8_t r, g, b;
};
// The VGA text palette (brown is AA5500, not dark yellow).
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

constexpr int kUnknown = -1;
constexpr int kRowBytes = kColumns * 2;
constexpr int kGapFillMax = 3;  // rewriting up to this many unchanged cells beats a move
constexpr int kMoveCost = 6;    // about what a cursor move costs, for choosing scrolls
constexpr int kMaxScrolls = 3;

// Appends to the frame and follows the terminal's cursor, SGR and character set.
struct Writer {
    Frame& frame;
    Renderer& renderer;
    int column, row;  // kUnknown when not known
    int attribute;
    bool decActive;
    bool regionSet;  // a scroll region is set and must be reset before the frame ends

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
        char digits[12];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (count > 0)
            Put(digits[--count]);
    }
    void Csi() { Put("\x1b["); }

    void MoveTo(int toColumn, int toRow) {
        if (row == toRow && column == toColumn) return;
        if (row == toRow && column != kUnknown && toColumn > column) {
            Csi();  // CUF: forward on the same row
            if (toColumn - column > 1) PutNumber(toColumn - column);
            Put('C');
        } else if (row == toRow) {
            Csi();  // CHA: a column of the same row, after a glyph of uncertain width
            if (toColumn != 1) PutNumber(toColumn);
            Put('G');
        } else {
            Csi();  // CUP: absolute place, omitting the 1s
            if (toRow != 1 || toColumn != 1) PutNumber(toRow);
            if (toColumn != 1) {
                Put(';');
                PutNumber(toColumn);
            }
            Put('H');
        }
        column = toColumn;
        row = toRow;
    }

    void PutColour(int colour, bool background) {
        switch (renderer.colours) {
            case ColourMode::kSixteen:
                if (background) {
                    PutNumber(40 + kAnsi[colour & 7]);
                } else {
                    PutNumber((colour < 8 ? 30 : 90) + kAnsi[colour & 7]);  // never bold
                }
                break;
            case ColourMode::kIndexed256:
                Put(background ? "48;5;" : "38;5;");
                PutNumber(kIndexed[colour]);
                break;
            case ColourMode::kTrueColour:
                Put(background ? "48;2;" : "38;2;");
                PutNumber(kVga[colour].r);
                Put(';');
                PutNumber(kVga[colour].g);
                Put(';');
                PutNumber(kVga[colour].b);
                break;
        }
    }

    // Bit 7 (blink) is used by no picture and not shown.
    void SetAttribute(int wanted) {
        wanted &= 0x7F;
        if (wanted == attribute) return;
        const bool foreground = attribute == kUnknown || (attribute & 0x0F) != (wanted & 0x0F);
        const bool background = attribute == kUnknown || (attribute & 0x70) != (wanted & 0x70);
        Csi();
        if (foreground) PutColour(wanted & 0x0F, false);
        if (foreground && background) Put(';');
        if (background) PutColour((wanted >> 4) & 7, true);
        Put('m');
        attribute = wanted;
    }

    void SetDec(bool on) {
        if (on == decActive) return;
        Put(on ? kDecGraphicsOn : kDecGraphicsOff);
        decActive = on;
    }

    void PutGlyph(uint8_t byte) {
        if (renderer.utf8) {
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

    void PutCell(const uint8_t* cells, int column0, int row0) {
        const uint8_t* cell = cells + (row0 * kColumns + column0) * 2;
        MoveTo(column0 + 1, row0 + 1);
        SetAttribute(cell[1]);
        PutGlyph(cell[0]);
    }
};

bool SameCell(const uint8_t* a, const uint8_t* b) {
    return a[0] == b[0] && (a[1] & 0x7F) == (b[1] & 0x7F);
}

// A cell that the gap fill may rewrite: plain ASCII in the attribute already set.
bool CheapCell(const uint8_t* cell, const Writer& w) {
    return cell[0] >= 0x20 && cell[0] < 0x7F && (cell[1] & 0x7F) == w.attribute && !w.decActive;
}

// A rough byte cost of bringing one row of the terminal to the target row.
int RowCost(const Renderer& r, const uint8_t* target, int row0) {
    if (!r.rowKnown[row0]) return kColumns + kMoveCost;
    const uint8_t* shown = r.shown + row0 * kRowBytes;
    int differing = 0;
    for (int c = 0; c < kColumns; ++c)
        differing += SameCell(shown + c * 2, target + c * 2) ? 0 : 1;
    return differing == 0 ? 0 : differing + kMoveCost;
}

bool RowMatches(const Renderer& r, const uint8_t* cells, int targetRow0, int shownRow0) {
    if (!r.rowKnown[shownRow0]) return false;
    const uint8_t* a = cells + targetRow0 * kRowBytes;
    const uint8_t* b = r.shown + shownRow0 * kRowBytes;
    for (int c = 0; c < kColumns; ++c) {
        if (!SameCell(a + c * 2, b + c * 2)) return false;
    }
    return true;
}

struct Scroll {
    int top0, bottom0;  // region rows, 0-based inclusive
    int shift;          // > 0: content moves up by shift; < 0: down
    int saving;
};

// The block move that saves the most bytes, if any saves some.
Scroll BestScroll(const Renderer& r, const uint8_t* cells, const int (&cost)[kRows]) {
    Scroll best{0, 0, 0, 0};
    for (int shift = -(kRows - 1); shift <= kRows - 1; ++shift) {
        if (shift == 0) continue;
        const int magnitude = shift > 0 ? shift : -shift;
        int row0 = 0;
        while (row0 < kRows) {
            // A run of target rows a..b that are the shown rows a+shift..b+shift.
            const int a = row0;
            int b = a - 1;
            while (b + 1 < kRows && b + 1 + shift >= 0 && b + 1 + shift < kRows &&
                   RowMatches(r, cells, b + 1, b + 1 + shift)) {
                ++b;
            }
            row0 = b >= a ? b + 1 : a + 1;
            if (b < a) continue;
            const int top0 = shift > 0 ? a : a + shift;
            const int bottom0 = shift > 0 ? b + shift : b;
            int before = 0;
            for (int i = top0; i <= bottom0; ++i)
                before += cost[i];
            const int exposed = magnitude * (kColumns + kMoveCost);
            const int scrollCost = 16 + magnitude + kMoveCost;
            const int saving = before - exposed - scrollCost;
            if (saving > best.saving) best = {top0, bottom0, shift, saving};
        }
    }
    return best;
}

void ApplyScroll(Writer& w, const Scroll& s) {
    Renderer& r = w.renderer;
    w.Csi();  // DECSTBM: the region; also homes the cursor
    w.PutNumber(s.top0 + 1);
    w.Put(';');
    w.PutNumber(s.bottom0 + 1);
    w.Put('r');
    w.row = w.column = kUnknown;
    // LF and ESC M leave the cursor where it was, so the exposed row can start right there. The
    // region stays set while rows are drawn (only absolute moves follow) and goes at the end.
    if (s.shift > 0) {
        w.MoveTo(1, s.bottom0 + 1);
        for (int i = 0; i < s.shift; ++i)
            w.Put(kLineFeed);
    } else {
        w.MoveTo(1, s.top0 + 1);
        for (int i = 0; i < -s.shift; ++i)
            w.Put(kReverseIndex);
    }
    w.regionSet = true;

    const int magnitude = s.shift > 0 ? s.shift : -s.shift;
    const int kept = s.bottom0 - s.top0 + 1 - magnitude;
    uint8_t* region = r.shown + s.top0 * kRowBytes;
    bool* known = r.rowKnown + s.top0;
    if (s.shift > 0) {
        std::memmove(region, region + magnitude * kRowBytes, kept * kRowBytes);
        std::memmove(known, known + magnitude, kept * sizeof(bool));
        for (int i = kept; i < kept + magnitude; ++i)
            known[i] = false;
    } else {
        std::memmove(region + magnitude * kRowBytes, region, kept * kRowBytes);
        std::memmove(known + magnitude, known, kept * sizeof(bool));
        for (int i = 0; i < magnitude; ++i)
            known[i] = false;
    }
}

void PutScrolls(Writer& w, const uint8_t* cells) {
    for (int attempt = 0; attempt < kMaxScrolls; ++attempt) {
        int cost[kRows];
        for (int row0 = 0; row0 < kRows; ++row0) {
            cost[row0] = RowCost(w.renderer, cells + row0 * kRowBytes, row0);
        }
        const Scroll s = BestScroll(w.renderer, cells, cost);
        if (s.saving <= 0) return;
        ApplyScroll(w, s);
    }
}

void PutRow(Writer& w, const uint8_t* cells, int row0) {
    Renderer& r = w.renderer;
    uint8_t* shown = r.shown + row0 * kRowBytes;
    const uint8_t* target = cells + row0 * kRowBytes;
    const bool known = r.rowKnown[row0];
    int c = 0;
    while (c < kColumns) {
        if (known && SameCell(shown + c * 2, target + c * 2)) {
            ++c;
            continue;
        }
        // Unchanged cells just before this one cost less rewritten than skipped by a move.
        if (w.row == row0 + 1 && w.column != kUnknown && w.column - 1 < c &&
            c - (w.column - 1) <= kGapFillMax) {
            bool cheap = true;
            for (int g = w.column - 1; g < c; ++g)
                cheap = cheap && CheapCell(target + g * 2, w);
            if (cheap) {
                for (int g = w.column - 1; g < c; ++g)
                    w.PutGlyph(target[g * 2]);
            }
        }
        w.PutCell(cells, c, row0);
        ++c;
    }
    std::memcpy(shown, target, kRowBytes);
    r.rowKnown[row0] = true;
}

bool SameScreen(const Renderer& r, const uint8_t* cells) {
    for (int row0 = 0; row0 < kRows; ++row0) {
        if (!RowMatches(r, cells, row0, row0)) return false;
    }
    return true;
}

void PutTooSmall(Writer& w, int columns, int rows) {
    w.Put(kResetSgr);
    w.Put(kHomeClear);
    w.Put("needs 80x25, now ");
    w.PutNumber(columns);
    w.Put('x');
    w.PutNumber(rows);
}

}  // namespace

ColourMode ColourModeFor(const char* term, const char* colorTerm) {
    const std::string_view t = term != nullptr ? term : "";
    const std::string_view ct = colorTerm != nullptr ? colorTerm : "";
    // screen 4.x misreads 24-bit colour codes, whatever COLORTERM says.
    if ((ct == "truecolor" || ct == "24bit") && !t.starts_with("screen")) {
        return ColourMode::kTrueColour;
    }
    return t.ends_with("256color") ? ColourMode::kIndexed256 : ColourMode::kSixteen;
}

void StartRenderer(Renderer& renderer, ColourMode colours, bool utf8) {
    std::memset(&renderer, 0, sizeof renderer);
    renderer.colours = colours;
    renderer.utf8 = utf8;
    ForgetScreen(renderer);
}

void ForgetScreen(Renderer& renderer) {
    renderer.screenKnown = false;
    for (bool& known : renderer.rowKnown)
        known = false;
    renderer.shownAttribute = kUnknown;
    renderer.shownColumn = renderer.shownRow = kUnknown;
    renderer.messageColumns = renderer.messageRows = 0;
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
        Writer w{frame, r, kUnknown, kUnknown, kUnknown, false, false};
        w.Put(kSyncBegin);
        if (!messageShown) {
            ForgetScreen(r);
            PutTooSmall(w, columns, rows);
            r.messageColumns = columns;
            r.messageRows = rows;
        }
        if (beep) w.Put(kBell);
        w.Put(kSyncEnd);
        return;
    }
    if (r.messageColumns != 0) ForgetScreen(r);
    if (r.screenKnown && SameScreen(r, cells) && r.shownColumn == cursorColumn &&
        r.shownRow == cursorRow && !beep) {
        return;
    }

    Writer w{frame, r, r.shownColumn, r.shownRow, r.shownAttribute, false, false};
    w.Put(kSyncBegin);
    w.Put(kCursorHide);
    if (!r.screenKnown) {
        w.Put(kAutowrapOff);
        w.Put(kResetSgr);
        w.Put(kHomeClear);
        w.column = w.row = 1;
        w.attribute = kUnknown;
        for (bool& known : r.rowKnown)
            known = false;
        r.screenKnown = true;
    } else {
        PutScrolls(w, cells);
    }
    for (int row0 = 0; row0 < kRows; ++row0)
        PutRow(w, cells, row0);
    w.SetDec(false);
    if (w.regionSet) {
        w.Put(kRegionReset);
        w.row = w.column = kUnknown;
    }
    w.MoveTo(cursorColumn, cursorRow);
    if (beep) w.Put(kBell);
    w.Put(kCursorShow);
    w.Put(kSyncEnd);
    r.shownColumn = cursorColumn;
    r.shownRow = cursorRow;
    r.shownAttribute = w.attribute;
}

}  // namespace console
