// Tracing the VGA's dots into outlines.
#include "tools/static_edition/glyph_outline.h"

#include <cstdio>
#include <map>
#include <set>

#include "console/cp437/cp437.h"
#include "console/web/vga_raster.h"

namespace static_edition {

namespace {

using Vertex = std::pair<int, int>;  // dot corners: x right, y down

// A dot outside the grid counts as unset, which also keeps the row index and the shift in range.
// Inside it, x = 0 reads bit 8 and x = 8 reads bit 0.
bool DotSet(const GlyphDots& dots, int x, int y) {
    if (x < 0 || x >= kGlyphWidth || y < 0 || y >= kGlyphHeight) return false;
    return (dots[y] >> (kGlyphWidth - 1 - x)) & 1;
}

// Turns y over, as rows count down and font units count up: corner row 0 becomes 12 * 128 = 1536,
// row 12 the baseline at 0, and row 16 becomes -512.
Point ToFontUnits(Vertex v) {
    return {v.first * kUnitsPerDot, (kRowsAboveBaseline - v.second) * kUnitsPerDot};
}

// Drops the points where the contour goes on in the same direction.
Contour WithoutStraightPoints(const std::vector<Vertex>& loop) {
    Contour contour;
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        // n is added before 1 is taken away so that the unsigned index can't wrap: at i = 0 this
        // is the last point.
        const Vertex& before = loop[(i + n - 1) % n];
        const Vertex& here = loop[i];
        const Vertex& after = loop[(i + 1) % n];
        const bool straight = (before.first == here.first && here.first == after.first) ||
                              (before.second == here.second && here.second == after.second);
        if (!straight) contour.push_back(ToFontUnits(here));
    }
    return contour;
}

}  // namespace

GlyphDots NineDotGlyph(const uint8_t (&rows)[kGlyphHeight], uint8_t code) {
    GlyphDots dots{};
    for (int y = 0; y < kGlyphHeight; ++y) {
        // The shift moves the leftmost dot from bit 7 to bit 8 and leaves the ninth column, bit 0,
        // blank: FFh becomes 1FEh. Where the eighth column repeats, the next line makes it 1FFh.
        dots[y] = static_cast<uint16_t>(rows[y] << 1);
        if (console::web::RepeatsEighthColumn(code)) dots[y] |= rows[y] & 1;
    }
    return dots;
}

std::vector<Contour> TraceDots(const GlyphDots& dots) {
    // Each set dot's four sides, clockwise as the glyph is seen; a side two set dots share runs
    // both ways and cancels, so what is left is the boundary.
    std::map<Vertex, std::multiset<Vertex>> outgoing;
    // Stores a directed side unless its reverse is already stored, in which case both go.
    const auto addSide = [&](Vertex from, Vertex to) {
        auto reverse = outgoing.find(to);
        if (reverse != outgoing.end()) {
            auto back = reverse->second.find(from);
            if (back != reverse->second.end()) {
                reverse->second.erase(back);
                // No corner may keep an empty set, because the tracing below runs until the map is
                // empty and takes the first side of each set unchecked.
                if (reverse->second.empty()) outgoing.erase(reverse);
                return;
            }
        }
        outgoing[from].insert(to);
    };
    for (int y = 0; y < kGlyphHeight; ++y) {
        for (int x = 0; x < kGlyphWidth; ++x) {
            if (!DotSet(dots, x, y)) continue;
            // Top, right, bottom, left, all in one turning direction. The cancelling depends on
            // it: a dot's right side runs down while its right neighbour's left side runs up.
            addSide({x, y}, {x + 1, y});
            addSide({x + 1, y}, {x + 1, y + 1});
            addSide({x + 1, y + 1}, {x, y + 1});
            addSide({x, y + 1}, {x, y});
        }
    }
    std::vector<Contour> contours;
    // Each pass takes out one closed loop. As many sides leave a corner as arrive at it, and
    // cancelling keeps that balance, so the walk finds a way on until it is back at its start.
    while (!outgoing.empty()) {
        const Vertex start = outgoing.begin()->first;
        std::vector<Vertex> loop;
        Vertex at = start;
        do {
            loop.push_back(at);
            auto sides = outgoing.find(at);
            // Where two dots touch only at a corner, two sides leave it. Either may be taken: the
            // other stays for later, and the filled area is the same.
            const Vertex next = *sides->second.begin();
            sides->second.erase(sides->second.begin());
            if (sides->second.empty()) outgoing.erase(sides);
            at = next;
        } while (at != start);
        contours.push_back(WithoutStraightPoints(loop));
    }
    return contours;
}

std::string FontOutlines(const uint8_t (&glyphs)[256][kGlyphHeight]) {
    char line[96];
    std::snprintf(line, sizeof line, "units-per-em %d ascent %d descent %d advance %d\n",
                  kUnitsPerEm, kRowsAboveBaseline * kUnitsPerDot,
                  (kGlyphHeight - kRowsAboveBaseline) * kUnitsPerDot, kGlyphWidth * kUnitsPerDot);
    std::string out = line;
    std::set<char32_t> done;
    for (int code = 0; code < 256; ++code) {
        const char32_t unicode = console::Cp437ToUnicode(static_cast<uint8_t>(code));
        // The first code to reach a code point supplies its outline, so the 256 codes give 254
        // glyph lines.
        if (!done.insert(unicode).second) continue;  // 00h and FFh draw the space's blank
        std::snprintf(line, sizeof line, "%04X", static_cast<unsigned>(unicode));
        out += line;
        const std::vector<Contour> contours =
            TraceDots(NineDotGlyph(glyphs[code], static_cast<uint8_t>(code)));
        // A blank glyph has no contours, so its line is the code point alone, as in "0020".
        for (size_t c = 0; c < contours.size(); ++c) {
            out += c == 0 ? " " : " | ";
            for (size_t p = 0; p < contours[c].size(); ++p) {
                std::snprintf(line, sizeof line, "%s%d,%d", p == 0 ? "" : " ", contours[c][p].x,
                              contours[c][p].y);
                out += line;
            }
        }
        out += '\n';
    }
    return out;
}

}  // namespace static_edition
