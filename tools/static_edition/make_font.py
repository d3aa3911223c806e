#!/usr/bin/env python3
"""The PC's VGA glyphs as a web font: builds a TrueType font with fontTools from the outlines
that `content_tool outlines` writes (whole dots, 9 a cell) and saves it as WOFF2.

usage: make_font.py OUTLINES.txt OUT.woff2
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

FAMILY = "QAX VGA"


def read_outlines(path):
    with open(path, encoding="ascii") as source:
        header = source.readline().split()
        metrics = {header[i]: int(header[i + 1]) for i in range(0, len(header), 2)}
        glyphs = []
        for line in source:
            code, _, rest = line.strip().partition(" ")
            contours = []
            for contour in rest.split("|"):
                points = [tuple(int(n) for n in p.split(",")) for p in contour.split()]
                if points:
                    contours.append(points)
            glyphs.append((int(code, 16), contours))
    return metrics, glyphs


def draw(contours):
    pen = TTGlyphPen(None)
    for points in contours:
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()
    return pen.glyph()


def main(outlines, out):
    metrics, glyphs = read_outlines(outlines)
    advance = metrics["advance"]
    ascent, descent = metrics["ascent"], metrics["descent"]
    order = [".notdef"]
    cmap, shapes, widths = {}, {".notdef": draw([])}, {".notdef": (advance, 0)}
    for code, contours in glyphs:
        name = "uni%04X" % code
        order.append(name)
        cmap[code] = name
        shapes[name] = draw(contours)
        left = min((x for points in contours for x, _ in points), default=0)
        widths[name] = (advance, left)
    cmap.setdefault(0xA0, cmap[0x20])  # a no-break space is the PC's blank too

    builder = FontBuilder(metrics["units-per-em"], isTTF=True)
    builder.setupGlyphOrder(order)
    builder.setupCharacterMap(cmap)
    builder.setupGlyf(shapes)
    builder.setupHorizontalMetrics(widths)
    builder.setupHorizontalHeader(ascent=ascent, descent=-descent, lineGap=0)
    builder.setupNameTable({"familyName": FAMILY, "styleName": "Regular",
                            "uniqueFontIdentifier": FAMILY + " Regular",
                            "fullName": FAMILY, "psName": "QAXVGA-Regular"})
    # USE_TYPO_METRICS and REGULAR: every engine then puts the 16 rows in the same em box.
    builder.setupOS2(version=4, sTypoAscender=ascent, sTypoDescender=-descent, sTypoLineGap=0,
                     usWinAscent=ascent, usWinDescent=descent, fsSelection=0xC0,
                     xAvgCharWidth=advance)
    builder.setupPost(isFixedPitch=1)
    builder.font.flavor = "woff2"
    builder.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
