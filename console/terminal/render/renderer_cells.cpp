// How cells look on the terminal and which of them a frame must write: the glyph tables, the
// comparison of a shown cell with a wanted one, and each row's damage.
#include <cstring>

#include "console/cp437/cp437.h"
#include "console/terminal/render/pc_glyphs.h"
#include "console/terminal/render/renderer_parts.h"

namespace console::render {
namespace {

// What a byte draws: its code point, or outside UTF-8 its look-alike (DEC ones apart); on a
// terminal of the PC's kind the byte sent (FFh draws blank there, as the space does).
char32_t DrawnGlyph(const TerminalCapabilities& c, uint8_t byte) {
    if (IsPcDialect(c.dialect) && c.asciiOnly) {
        return static_cast<char32_t>(static_cast<unsigned char>(Cp437AsciiLookalike(byte)));
    }
    if (IsPcDialect(c.dialect)) {
        const uint8_t sent = kPcGlyphs[byte];
        return sent == 0xFF ? U' ' : static_cast<char32_t>(sent == ' ' ? ' ' : 0x200 | sent);
    }
    if (c.utf8) return Cp437ToUnicode(byte);
    const FallbackGlyph g = Cp437Fallback(byte);
    return static_cast<char32_t>(static_cast<unsigned char>(g.character)) |
           (g.decGraphics ? 0x100 : 0);
}

bool SameGlyph(const Renderer& r, uint8_t a, uint8_t b) {
    return r.glyphKey[a] == r.glyphKey[b];
}

}  // namespace

// A space shows only its background. Every other glyph shows both colours, full blocks too:
// real fonts with line spacing leave a line of the background above and below a block.
void FillGlyphTables(Renderer& r) {
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t drawn = DrawnGlyph(r.capabilities, static_cast<uint8_t>(byte));
        r.halves[byte] = drawn == U' ' ? kBackground : kBoth;
        r.glyphKey[byte] = static_cast<uint8_t>(byte);
        for (int first = 0; first < byte; ++first) {
            if (DrawnGlyph(r.capabilities, static_cast<uint8_t>(first)) == drawn) {
                r.glyphKey[byte] = static_cast<uint8_t>(first);
                break;
            }
        }
    }
}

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

int MeasureDamage(const Renderer& r, const uint8_t* cells, int targetRow0, int shownRow0,
                  const Place& cursor, int limit, RowDamage& out, Span span) {
    out.count = 0;
    const bool full = span == kFullWidth;
    const uint8_t* target = cells + targetRow0 * kRowBytes;
    const uint8_t* shown = r.shown + shownRow0 * kRowBytes;
    const uint8_t* own = r.shown + targetRow0 * kRowBytes;
    if (!r.rowKnown[shownRow0] || (!full && !r.rowKnown[targetRow0])) {
        for (bool& changed : out.changed)
            changed = true;
        out.count = kColumns;
        return out.count;
    }
    if (full && std::memcmp(shown, target, kRowBytes) == 0) {
        for (bool& changed : out.changed)
            changed = false;
        return 0;
    }
    for (int c = 0; c < kColumns; ++c) {
        const uint8_t* from = c >= span.left0 && c <= span.right0 ? shown : own;
        out.changed[c] =
            !LooksSame(r, from + c * 2, target + c * 2, ExtraHalves(cursor, c, targetRow0));
        if (out.changed[c] && ++out.count > limit) return out.count;
    }
    return out.count;
}

void MeasureRows(const Renderer& r, const uint8_t* cells, const Place& cursor, int first0,
                 int last0, FrameDamage& damage) {
    for (int row0 = first0; row0 <= last0; ++row0)
        MeasureDamage(r, cells, row0, row0, cursor, kColumns, damage.rows[row0]);
}

bool NoDamage(const FrameDamage& damage) {
    for (const RowDamage& row : damage.rows) {
        if (row.count != 0) return false;
    }
    return true;
}

}  // namespace console::render
