// A frame's bytes: each sequence from the sequence table in the terminal's dialect, appended to
// the frame, and what it does to the terminal's state (cursor, SGR, character set, region).
#include <cstring>

#include "console/cp437/cp437.h"
#include "console/model/colours.h"
#include "console/model/decimal.h"
#include "console/terminal/render/pc_glyphs.h"
#include "console/terminal/render/renderer_parts.h"

namespace console::render {
namespace {

// The nearest xterm 256-colour indices to the VGA palette.
constexpr uint8_t kIndexed[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};

// The frame's bytes so far, and then the tail's, share its room.
int Room(const Output& out) {
    return kFrameMax - out.frame.length - out.tailLength;
}

// Since the cursor came to the frame's last place in known colours, bytes wait in the tail.
bool Waiting(const Output& out) {
    return out.saveAttribute != kUnknown;
}

void PutByte(Output& out, char c) {
    if (Room(out) <= 0) return;
    if (Waiting(out)) {
        out.tail[out.tailLength++] = c;
    } else {
        out.frame.bytes[out.frame.length++] = c;
    }
}

void AppendToFrame(Frame& frame, const char* bytes, int n) {
    std::memcpy(frame.bytes + frame.length, bytes, n);
    frame.length += n;
}

// What waited goes on into the frame.
void EndTail(Output& out) {
    if (out.tailLength > 0) AppendToFrame(out.frame, out.tail, out.tailLength);
    out.tailLength = 0;
    out.saveAttribute = kUnknown;
}

const SequenceForm& FormOf(const Output& out, Sequence sequence) {
    return Form(out.capabilities.dialect, sequence);
}

// One colour parameter of an SGR, in the terminal's colour form. boldShown: the bright half is
// bold already (a dialect without a bright form), so only the colour digit is needed.
void PutColour(Output& out, int colour, bool background, bool boldShown) {
    switch (out.capabilities.colours) {
        case ColourMode::kSixteen: {
            const bool bright = colour >= 8 && !boldShown;
            const Sequence form = background ? Sequence::kBackground16
                                  : bright   ? Sequence::kForegroundBright
                                             : Sequence::kForeground16;
            PutText(out, FormOf(out, form).start);
            PutByte(out, static_cast<char>('0' + kAnsiColourOrder[colour & 7]));
            break;
        }
        case ColourMode::kIndexed256:
            PutText(out, FormOf(out, background ? Sequence::kBackgroundIndexed
                                                : Sequence::kForegroundIndexed)
                             .start);
            PutNumber(out, kIndexed[colour]);
            break;
        case ColourMode::kTrueColour:
            PutText(out,
                    FormOf(out, background ? Sequence::kBackgroundRgb : Sequence::kForegroundRgb)
                        .start);
            PutNumber(out, kVgaPalette[colour].r);
            PutByte(out, kParameterSeparator);
            PutNumber(out, kVgaPalette[colour].g);
            PutByte(out, kParameterSeparator);
            PutNumber(out, kVgaPalette[colour].b);
            break;
    }
}

void PutRowStep(Output& out, const CursorMove& m, int toColumn, int toRow) {
    switch (m.rowStep) {
        case RowStep::kNone:
            break;
        case RowStep::kUp:
            PutCount(out, Sequence::kCursorUp, m.rows);
            break;
        case RowStep::kDown:
            PutCount(out, Sequence::kCursorDown, m.rows);
            break;
        case RowStep::kLineFeed:
            PutSequence(out, Sequence::kLineFeed);
            break;
        case RowStep::kPlace:
            PutText(out, FormOf(out, Sequence::kCursorPlace).start);
            if (toRow != 1 || toColumn != 1) PutNumber(out, toRow);
            if (toColumn != 1) {
                PutByte(out, kParameterSeparator);
                PutNumber(out, toColumn);
            }
            PutText(out, FormOf(out, Sequence::kCursorPlace).end);
            break;
    }
}

void PutColumnStep(Output& out, const CursorMove& m) {
    switch (m.columnStep) {
        case ColumnStep::kNone:
            break;
        case ColumnStep::kReturn:
            PutSequence(out, Sequence::kCarriageReturn);
            break;
        case ColumnStep::kForward:
            PutCount(out, Sequence::kCursorForward, m.columns);
            break;
        case ColumnStep::kBack:
            PutCount(out, Sequence::kCursorBack, m.columns);
            break;
        case ColumnStep::kBackspace:
            PutSequence(out, Sequence::kBackspace);
            break;
        case ColumnStep::kColumn:
            PutText(out, FormOf(out, Sequence::kColumnAbsolute).start);
            PutNumber(out, m.columns);
            PutText(out, FormOf(out, Sequence::kColumnAbsolute).end);
            break;
        case ColumnStep::kReturnForward:
            PutSequence(out, Sequence::kCarriageReturn);
            PutCount(out, Sequence::kCursorForward, m.columns);
            break;
    }
}

}  // namespace

void PutText(Output& out, std::string_view text) {
    const int room = Room(out);
    const int n = static_cast<int>(text.size()) < room ? static_cast<int>(text.size()) : room;
    // An empty form (a sequence the dialect lacks) may have no data pointer at all.
    if (n <= 0) return;
    if (Waiting(out)) {
        std::memcpy(out.tail + out.tailLength, text.data(), n);
        out.tailLength += n;
    } else {
        AppendToFrame(out.frame, text.data(), n);
    }
}

void PutNumber(Output& out, int n) {
    const DecimalText digits = FormatDecimal(n);
    PutText(out, digits.View());
}

void PutSequence(Output& out, Sequence sequence) {
    const SequenceForm& f = FormOf(out, sequence);
    PutText(out, f.start);
    PutText(out, f.end);
}

void PutCount(Output& out, Sequence sequence, int n) {
    const SequenceForm& f = FormOf(out, sequence);
    PutText(out, f.start);
    if (n != 1) PutNumber(out, n);
    PutText(out, f.end);
}

void PutMode(Output& out, Mode mode, bool on) {
    const OutputDialect d = out.capabilities.dialect;
    PutText(out, on ? ModeOn(d, mode) : ModeOff(d, mode));
}

bool RegionSet(const TerminalState& t) {
    return t.regionTop0 != 0 || t.regionBottom0 != kRows - 1;
}

void PutScrollRegion(Output& out, int top0, int bottom0) {
    const SequenceForm& f = FormOf(out, Sequence::kScrollRegion);
    PutText(out, f.start);
    PutNumber(out, top0 + 1);
    PutByte(out, kParameterSeparator);
    PutNumber(out, bottom0 + 1);
    PutText(out, f.end);
    out.terminal.row = out.terminal.column = kUnknown;
    out.terminal.regionTop0 = top0;
    out.terminal.regionBottom0 = bottom0;
}

void ResetScrollRegion(Output& out) {
    if (!RegionSet(out.terminal)) return;
    PutSequence(out, Sequence::kRegionReset);
    out.terminal.row = out.terminal.column = kUnknown;
    out.terminal.regionTop0 = 0;
    out.terminal.regionBottom0 = kRows - 1;
}

void PutScrollMargins(Output& out, Span span) {
    TerminalState& t = out.terminal;
    if (t.marginMode != 1) {
        PutMode(out, Mode::kLeftRightMargins, true);
        t.marginMode = 1;
        t.marginLeft0 = kFullWidth.left0;
        t.marginRight0 = kFullWidth.right0;
    }
    if (Span{t.marginLeft0, t.marginRight0} == span) return;
    if (span == kFullWidth) {
        PutSequence(out, Sequence::kMarginsReset);
    } else {
        const SequenceForm& f = FormOf(out, Sequence::kScrollMargins);
        PutText(out, f.start);
        PutNumber(out, span.left0 + 1);
        PutByte(out, kParameterSeparator);
        PutNumber(out, span.right0 + 1);
        PutText(out, f.end);
    }
    t.marginLeft0 = span.left0;
    t.marginRight0 = span.right0;
    t.row = t.column = kUnknown;
}

void ResetMarginMode(Output& out) {
    TerminalState& t = out.terminal;
    if (t.marginMode == 0) return;
    PutMode(out, Mode::kLeftRightMargins, false);
    t.row = t.column = kUnknown;
    t.marginMode = 0;
    t.marginLeft0 = kFullWidth.left0;
    t.marginRight0 = kFullWidth.right0;
}

void PutCursorMove(Output& out, int column, int row) {
    TerminalState& t = out.terminal;
    const CursorMove m = ChooseMove(out.capabilities.dialect, t, column, row);
    PutRowStep(out, m, column, row);
    PutColumnStep(out, m);
    t.column = column;
    t.row = row;
    if (m.cost > 0) NoteArrival(out);
}

void NoteArrival(Output& out) {
    const TerminalState& t = out.terminal;
    if (out.tail == nullptr || t.column != out.lastColumn || t.row != out.lastRow ||
        t.attribute == kUnknown || t.decGraphics) {
        return;
    }
    EndTail(out);
    out.saveAttribute = t.attribute;
}

void PutLastCursor(Output& out, const SearchCosts& costs) {
    TerminalState& t = out.terminal;
    const int column = out.lastColumn, row = out.lastRow;
    const int move = ChooseMove(out.capabilities.dialect, t, column, row).cost;
    const int save = SequenceBytes(out.capabilities.dialect, Sequence::kCursorSave);
    // The restore also brings back the colours in force then. Frames that follow are mostly
    // like this one, so colours its first glyph took and no fewer glyphs than the ones in force
    // now are the likelier ones for the next: bringing them back is worth a tie; other colours
    // lose the ones in force now, which must save more than a colour change.
    const int gain = move - costs.cursorReturn;
    const int saved = out.saveAttribute;
    const bool same = saved == t.attribute;
    const bool likelier =
        !same && saved != kUnknown && saved == out.firstGlyphAttribute &&
        (t.attribute == kUnknown || out.glyphsIn[saved] >= out.glyphsIn[t.attribute]);
    const bool restore = saved != kUnknown && Room(out) >= costs.cursorReturn &&
                         (same ? gain > 0 : (likelier ? gain >= 0 : gain > costs.sgr));
    if (restore) {
        AppendToFrame(out.frame, Form(out.capabilities.dialect, Sequence::kCursorSave).start.data(),
                      save);
    }
    EndTail(out);
    out.tail = nullptr;
    if (!restore) {
        PutCursorMove(out, column, row);
        return;
    }
    PutSequence(out, Sequence::kCursorRestore);
    t.column = column;
    t.row = row;
    t.attribute = saved;
}

// Bit 7 (blink) is used by no picture and not shown.
void PutColours(Output& out, int wanted, uint8_t halves) {
    TerminalState& t = out.terminal;
    wanted &= 0x7F;
    const bool unknown = t.attribute == kUnknown;
    const bool foreground =
        unknown || ((halves & kForeground) && (t.attribute & 0x0F) != (wanted & 0x0F));
    const bool background =
        unknown || ((halves & kBackground) && (t.attribute & 0x70) != (wanted & 0x70));
    if (!foreground && !background) return;
    // Where bright is bold (SGR 1), only a reset (SGR 0) takes it off, and the background with it.
    const bool boldForBright = DialectOf(out.capabilities.dialect).brightIsBold;
    const bool boldOn = boldForBright && !unknown && (t.attribute & 0x08) != 0;
    const bool reset = boldForBright && (unknown || (foreground && boldOn && !(wanted & 0x08)));
    const bool withBackground = background || reset;
    const SequenceForm& sgr = FormOf(out, Sequence::kSgr);
    PutText(out, sgr.start);
    if (reset) PutText(out, FormOf(out, Sequence::kIntensityReset).start);
    if (foreground) {
        PutColour(out, AttributeForeground(static_cast<uint8_t>(wanted)), false,
                  boldOn && !reset && (wanted & 0x08));
    }
    if (foreground && withBackground) PutByte(out, kParameterSeparator);
    if (withBackground) {
        PutColour(out, AttributeBackground(static_cast<uint8_t>(wanted)), true, false);
    }
    PutText(out, sgr.end);
    t.attribute = ((foreground ? wanted : t.attribute) & 0x0F) |
                  ((withBackground ? wanted : t.attribute) & 0x70);
}

void PutDecGraphics(Output& out, bool on) {
    if (on == out.terminal.decGraphics) return;
    PutMode(out, Mode::kDecGraphics, on);
    out.terminal.decGraphics = on;
}

void PutGlyph(Output& out, uint8_t byte) {
    TerminalState& t = out.terminal;
    // Autowrap is off: a glyph at the right margin leaves the cursor there.
    const bool atRightMargin = MarginsNarrow(t) && t.column == t.marginRight0 + 1;
    if (out.firstGlyphAttribute == kUnknown) out.firstGlyphAttribute = t.attribute;
    if (t.attribute != kUnknown) ++out.glyphsIn[t.attribute & 0x7F];
    if (IsPcDialect(out.capabilities.dialect)) {
        PutByte(out, out.capabilities.asciiOnly ? Cp437AsciiLookalike(byte)
                                                : static_cast<char>(kPcGlyphs[byte]));
    } else if (out.capabilities.utf8) {
        const Utf8Glyph& g = Cp437ToUtf8(byte);
        PutText(out, std::string_view(g.bytes, g.length));
        // A few terminals draw some symbols two cells wide: do not trust the cursor then.
        if (g.length > 1 && !IsBoxOrBlock(byte)) {
            t.column = kUnknown;
            return;
        }
    } else {
        const FallbackGlyph g = Cp437Fallback(byte);
        PutDecGraphics(out, g.decGraphics);
        PutByte(out, g.character);
    }
    if (t.column != kUnknown) ++t.column;
    if (t.column > kColumns || atRightMargin) t.column = kUnknown;  // stays, or moved on
    // ANSI.SYS and its kin wrap at once unless told not to, and not all are told: after the 80th
    // column the row is not known either, and the next move places the cursor outright.
    if (t.column == kUnknown && IsPcDialect(out.capabilities.dialect)) {
        t.row = kUnknown;
    }
    NoteArrival(out);
}

}  // namespace console::render
