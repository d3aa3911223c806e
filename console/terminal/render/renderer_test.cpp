// The renderer, checked two ways: a real terminal emulator (libvterm) fed every frame must show
// exactly display memory and the cursor, and the bytes themselves keep their promises (frame
// envelope, SGR only on change, scrolls, no control bytes, the small-terminal message).
#include "console/terminal/render/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/cp437/cp437.h"
#include "console/terminal/dialects.h"
#include "tests/e2e/dec_graphics.h"
#include "tests/e2e/no_scroll_fill.h"

namespace {

using console::ColourMode;
using console::kColumns;
using console::kRows;
using console::kScreenBytes;

struct Screen {
    uint8_t cells[kScreenBytes];
    int column = 1, row = 1;
    void Fill(uint8_t character, uint8_t attribute) {
        for (int i = 0; i < console::kCells; ++i) {
            cells[i * 2] = character;
            cells[i * 2 + 1] = attribute;
        }
    }
    void Put(int column1, int row1, std::string_view text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); ++i) {
            uint8_t* cell = cells + ((row1 - 1) * kColumns + column1 - 1 + int(i)) * 2;
            cell[0] = static_cast<uint8_t>(text[i]);
            cell[1] = attribute;
        }
    }
    uint8_t* Row(int row1) { return cells + (row1 - 1) * kColumns * 2; }
};

// Deterministic cells: every glyph and attribute turns up.
void FillNoise(Screen& s, uint32_t seed) {
    for (int i = 0; i < kScreenBytes; ++i) {
        seed = seed * 1103515245u + 12345u;
        s.cells[i] = static_cast<uint8_t>(seed >> 16);
    }
}

// The oracle's own copies of the colour maps, so that a wrong entry in the renderer's cannot pass.
constexpr uint8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr uint8_t kIndexed[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                  240, 63, 83, 87, 203, 207, 227, 231};
constexpr uint32_t kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// A real terminal emulator of the given size, fed the renderer's frames; fillsOnScroll false:
// rows a scroll brings in take the default background (kitty's way, tests/e2e/no_scroll_fill.h).
struct Emulator {
    VTerm* vt;
    VTermScreen* screen;
    bool fillsOnScroll;
    e2e::NoScrollFill noScrollFill;
    Emulator(int rows, int columns, bool fills = true) : fillsOnScroll(fills) {
        vt = vterm_new(rows, columns);
        vterm_set_utf8(vt, 1);
        screen = vterm_obtain_screen(vt);
        vterm_screen_reset(screen, 1);
    }
    ~Emulator() { vterm_free(vt); }
    void Feed(const console::render::Frame& f) {
        if (fillsOnScroll) {
            vterm_input_write(vt, f.bytes, f.length);
        } else {
            noScrollFill.Feed(vt, f.bytes, size_t(f.length));
        }
    }
    VTermScreenCell Cell(int column1, int row1) const {
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{row1 - 1, column1 - 1}, &cell);
        return cell;
    }
    VTermPos Cursor() const {
        VTermPos p;
        vterm_state_get_cursorpos(vterm_obtain_state(vt), &p);
        return p;
    }
};

bool ColourIs(const VTermColor& c, int pc, ColourMode mode, bool background) {
    switch (mode) {
        case ColourMode::kSixteen:
            if (!VTERM_COLOR_IS_INDEXED(&c)) return false;
            return c.indexed.idx == kAnsi[pc & 7] + (pc >= 8 && !background ? 8 : 0);
        case ColourMode::kIndexed256:
            return VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == kIndexed[pc];
        case ColourMode::kTrueColour:
            return VTERM_COLOR_IS_RGB(&c) &&
                   ((c.rgb.red << 16) | (c.rgb.green << 8) | c.rgb.blue) == int(kVga[pc]);
    }
    return false;
}

// Every cell of the emulator against display memory as one sees it; the first difference is
// reported.
testing::AssertionResult ShowsScreen(const Emulator& e, const Screen& s, ColourMode mode,
                                     bool utf8) {
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const uint8_t* cell = s.cells + ((row - 1) * kColumns + column - 1) * 2;
            const VTermScreenCell v = e.Cell(column, row);
            const char32_t expected =
                utf8 ? console::Cp437ToUnicode(cell[0])
                     : (console::Cp437Fallback(cell[0]).decGraphics
                            ? e2e::DecToUnicode(console::Cp437Fallback(cell[0]).character)
                            : char32_t(console::Cp437Fallback(cell[0]).character));
            const char32_t shown = v.chars[0] == 0 ? U' ' : v.chars[0];
            // Only the colours one can see: a space has no foreground to see; under the cursor
            // both count (the cursor takes the foreground). Every glyph shows its background,
            // a full block too (fonts with line spacing leave a line of it above and below).
            const bool cursor = column == s.column && row == s.row;
            const bool foreground = expected != U' ' || cursor;
            const bool background = true;
            if (shown != expected || (foreground && !ColourIs(v.fg, cell[1] & 0x0F, mode, false)) ||
                (background && !ColourIs(v.bg, (cell[1] >> 4) & 7, mode, true))) {
                return testing::AssertionFailure()
                       << "cell (" << column << "," << row << ") byte " << int(cell[0]) << " attr "
                       << std::hex << int(cell[1]) << " shows U+" << uint32_t(shown);
            }
        }
    }
    const VTermPos p = e.Cursor();
    if (p.col != s.column - 1 || p.row != s.row - 1) {
        return testing::AssertionFailure() << "cursor at (" << p.col + 1 << "," << p.row + 1
                                           << ") not (" << s.column << "," << s.row << ")";
    }
    return testing::AssertionSuccess();
}

// Renderer and frame are large: keep them off the stack.
struct Rig {
    std::unique_ptr<console::render::Renderer> renderer =
        std::make_unique<console::render::Renderer>();
    std::unique_ptr<console::render::Frame> frame = std::make_unique<console::render::Frame>();
    Rig(ColourMode mode = ColourMode::kSixteen, bool utf8 = true, bool erase = false,
        bool margins = false, bool scrollFills = true) {
        console::render::StartRenderer(*renderer, {.colours = mode,
                                                   .utf8 = utf8,
                                                   .backgroundErase = erase,
                                                   .backgroundScroll = erase && scrollFills,
                                                   .synchronizedOutput = true,
                                                   .leftRightMargins = margins});
    }
    std::string_view Render(const Screen& s, int columns = 80, int rows = 25, bool beep = false) {
        console::render::BuildFrame(*renderer, s.cells, s.column, s.row, columns, rows, beep,
                                    *frame);
        return {frame->bytes, size_t(frame->length)};
    }
};

int Count(std::string_view s, std::string_view what) {
    int n = 0;
    for (size_t at = s.find(what); at != std::string_view::npos; at = s.find(what, at + 1))
        ++n;
    return n;
}

// Moves rows [top, bottom] of the screen up (shift > 0) or down, filling with new text.
void ShiftRows(Screen& s, int top, int bottom, int shift, uint8_t attribute, char fill) {
    const int rowBytes = kColumns * 2;
    const int magnitude = shift > 0 ? shift : -shift;
    const int kept = bottom - top + 1 - magnitude;
    if (shift > 0) {
        std::memmove(s.Row(top), s.Row(top + magnitude), kept * rowBytes);
        for (int r = top + kept; r <= bottom; ++r)
            s.Put(2, r, std::string(70, fill), attribute);
    } else {
        std::memmove(s.Row(top + magnitude), s.Row(top), kept * rowBytes);
        for (int r = top; r < top + magnitude; ++r)
            s.Put(2, r, std::string(70, fill), attribute);
    }
}

struct ModeCase {
    ColourMode mode;
    bool utf8;
    bool erase;               // the terminal fills erased cells with the SGR background
    bool margins = false;     // and has left and right margins (DECLRMM), as xterm and libvterm do
    bool scrollFills = true;  // false: its scrolls bring rows in in the default colours (kitty)
};
const ModeCase kModes[] = {
    {ColourMode::kSixteen, true, false},
    {ColourMode::kIndexed256, true, false},
    {ColourMode::kTrueColour, true, false},
    {ColourMode::kSixteen, false, false},
    {ColourMode::kSixteen, true, true},
    {ColourMode::kIndexed256, true, true},
    {ColourMode::kTrueColour, true, true},
    {ColourMode::kSixteen, false, true},
    {ColourMode::kTrueColour, true, true, true},
    {ColourMode::kSixteen, true, false, true},
    {ColourMode::kSixteen, false, true, true},
    {ColourMode::kIndexed256, true, true, true},
    {ColourMode::kSixteen, true, true, false, false},
    {ColourMode::kTrueColour, true, true, false, false},
};

// A run of screens like the programs draw: a noisy full picture, a highlight change, pager
// scrolls of one and ten lines in a window, a whole-screen scroll, scattered changes, a cursor
// move; after every frame the emulator shows display memory exactly.
TEST(Renderer, EmulatorAlwaysShowsDisplayMemory) {
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(m.mode) << " utf8 " << m.utf8 << " erase " << m.erase
                     << " margins " << m.margins << " scroll fills " << m.scrollFills);
        Rig rig(m.mode, m.utf8, m.erase, m.margins, m.scrollFills);
        Emulator e(kRows, kColumns, m.scrollFills);
        Screen s;
        FillNoise(s, 7);
        s.column = 80;
        s.row = 25;
        const auto step = [&](const char* what) {
            e.Feed(*rig.frame);
            EXPECT_TRUE(ShowsScreen(e, s, m.mode, m.utf8)) << what;
        };
        rig.Render(s);
        step("first picture");
        s.Put(61, 5, " Introduction", 0x09);
        s.Put(61, 6, " Game Reviews", 0x0F);
        s.column = 61;
        s.row = 6;
        rig.Render(s);
        step("highlight");
        ShiftRows(s, 8, 22, 1, 0x1F, 'a');
        rig.Render(s);
        step("one line up");
        ShiftRows(s, 8, 22, -10, 0x1E, 'b');
        rig.Render(s);
        step("ten lines down");
        ShiftRows(s, 8, 22, 10, 0x71, 'c');
        rig.Render(s);
        step("ten lines up");
        ShiftRows(s, 1, 25, 1, 0x07, 'd');
        rig.Render(s);
        step("whole screen");
        for (int i = 0; i < 300; i += 7)
            s.cells[i * 13 % kScreenBytes] ^= 0x5A;
        s.column = 1;
        s.row = 1;
        rig.Render(s);
        step("scattered");
        FillNoise(s, 99);
        rig.Render(s);
        step("new picture");
        rig.Render(s, 80, 24);
        e.Feed(*rig.frame);
        rig.Render(s);
        step("after too small");
    }
}

// Random block moves of random row ranges, scattered cell changes, cursor moves and a resize
// now and then, from a fixed seed: the emulator must show display memory after every frame.
TEST(Renderer, EmulatorFollowsRandomEdits) {
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(m.mode) << " utf8 " << m.utf8 << " erase " << m.erase
                     << " margins " << m.margins << " scroll fills " << m.scrollFills);
        Rig rig(m.mode, m.utf8, m.erase, m.margins, m.scrollFills);
        Emulator e(kRows, kColumns, m.scrollFills);
        Screen s;
        FillNoise(s, 11);
        uint32_t seed = 1234;
        int scrolls = 0;
        const auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(n));
        };
        for (int step = 0; step < 300; ++step) {
            const int what = next(10);
            if (what < 5) {
                const int top = 1 + next(24);
                const int bottom = top + 1 + next(kRows - top);
                const int height = bottom - top + 1;
                const int shift = (1 + next(height - 1)) * (next(2) ? 1 : -1);
                ShiftRows(s, top, bottom, shift, uint8_t(next(256)), char('a' + next(26)));
            } else if (what < 8) {
                for (int i = next(40); i > 0; --i)
                    s.cells[next(kScreenBytes)] = uint8_t(next(256));
            } else if (what < 9) {
                s.column = 1 + next(kColumns);
                s.row = 1 + next(kRows);
            } else {
                rig.Render(s, 80, 24);
                e.Feed(*rig.frame);
            }
            // A frame that scrolls sends LF at a region's bottom or ESC M at its top (the region
            // itself may stay from an earlier frame).
            const std::string_view f = rig.Render(s);
            scrolls +=
                f.find('\n') != std::string_view::npos || f.find("\x1bM") != std::string_view::npos;
            e.Feed(*rig.frame);
            ASSERT_TRUE(ShowsScreen(e, s, m.mode, m.utf8)) << "step " << step;
        }
        EXPECT_GT(scrolls, 50) << "the run hardly exercised block scrolls";
    }
}

// The pager line by line over a terminal that fills erased cells but brings the rows of its
// scrolls in in its default background (kitty): a blank line of the blue text area must show
// blue when it comes in. The same frames made as if that terminal filled on scroll show the
// fault on this model (a black bar), so the model is one that can catch it.
TEST(Renderer, BlankLinesScrolledInShowTheirBackgroundWhereScrollsDoNotFill) {
    const auto line = [](int n) {
        return n % 3 == 1 ? std::string(74, ' ') : "line " + std::to_string(n) + " of the article";
    };
    for (const bool saidToFill : {false, true}) {
        SCOPED_TRACE(saidToFill ? "said to fill on scroll" : "known not to fill on scroll");
        Rig rig(ColourMode::kSixteen, true, true, false, saidToFill);
        Emulator e(kRows, kColumns, false);
        Screen s;
        s.Fill(0xB1, 0x13);
        s.column = 4;
        s.row = 8;
        bool everyScreenShown = true, scrolled = false;
        for (int offset = 0; offset < 30; ++offset) {
            for (int row = 8; row <= 22; ++row) {
                std::string text = line(offset + row - 8);
                text.resize(74, ' ');
                s.Put(4, row, text, 0x17);
            }
            const std::string frame(rig.Render(s));
            if (offset > 0) scrolled = scrolled || frame.find('\n') != std::string::npos;
            e.Feed(*rig.frame);
            const testing::AssertionResult shown = ShowsScreen(e, s, ColourMode::kSixteen, true);
            everyScreenShown = everyScreenShown && shown;
            if (!saidToFill) {
                EXPECT_TRUE(shown) << "line " << offset;
            }
        }
        if (saidToFill) {
            EXPECT_FALSE(everyScreenShown) << "the model filled a scrolled-in row";
        }
        EXPECT_TRUE(scrolled) << "the lines went out as rewrites, not as scrolls";
    }
}

// The cursor goes back to its place by DECSC where it last came there and DECRC at the end
// when that is shorter than a move, which also brings back the colours then in force: a later
// glyph in the colours of the frame's last must still get its SGR.
TEST(Renderer, CursorReturnsByRestoreWhereThatIsShorter) {
    struct Edit {
        int column, row;  // 0: none
        uint8_t attribute;
    };
    const struct {
        const char* name;
        Edit edits[3];
        int restores;
        size_t glyphsBeforeSave;  // where the DECSC goes: after the cursor's last arrival
    } kCases[] = {
        {"far edits", {{1, 1, 0x17}, {80, 24, 0x4E}, {}}, 1, 0},
        {"the cursor comes back between", {{39, 12, 0x17}, {1, 1, 0x17}, {75, 20, 0x4E}}, 1, 1},
        {"its own cell only: a backspace back is shorter", {{40, 12, 0x4E}, {}, {}}, 0, 0},
    };
    constexpr std::string_view kSave = "\0337", kRestore = "\0338";  // ESC 7, ESC 8
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Emulator e(kRows, kColumns);
        Screen s;
        s.Fill('.', 0x17);
        s.column = 40;
        s.row = 12;
        rig.Render(s);
        e.Feed(*rig.frame);
        for (const Edit& edit : c.edits) {
            if (edit.column != 0) s.Put(edit.column, edit.row, "#", edit.attribute);
        }
        const std::string sent(rig.Render(s));
        e.Feed(*rig.frame);
        EXPECT_EQ(Count(sent, kSave), c.restores) << sent;
        EXPECT_EQ(Count(sent, kRestore), c.restores) << sent;
        if (c.restores > 0) {
            const std::string before = sent.substr(0, sent.find(kSave));
            EXPECT_EQ(size_t(Count(before, "#")), c.glyphsBeforeSave) << sent;
            EXPECT_GT(sent.rfind(kRestore), sent.rfind('#')) << sent;
        }
        EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kSixteen, true)) << sent;
        s.Put(20, 20, "*", 0x4E);
        const std::string next(rig.Render(s));
        e.Feed(*rig.frame);
        EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kSixteen, true)) << next;
    }
}

// The renderer's copy must follow the terminal through wider and taller windows too.
TEST(Renderer, LargerTerminalShowsThePictureTopLeft) {
    Rig rig;
    Emulator e(40, 120);
    Screen s;
    FillNoise(s, 3);
    s.column = 80;
    s.row = 25;
    rig.Render(s, 120, 40);
    e.Feed(*rig.frame);
    ShiftRows(s, 8, 22, 1, 0x1F, 'x');
    rig.Render(s, 120, 40);
    e.Feed(*rig.frame);
    EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kSixteen, true));
    EXPECT_EQ(e.Cell(81, 1).chars[0], 0u);
    EXPECT_EQ(e.Cell(1, 26).chars[0], 0u);
}

bool StartsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}
bool EndsWith(std::string_view s, std::string_view p) {
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// Where the terminal holds frames (mode 2026) a frame is wrapped in it and needs no hidden
// cursor; elsewhere a long frame hides the cursor while it is drawn and a short one, read by the
// terminal at once, goes as it is. The first frame shows the cursor whatever hid it before.
TEST(Renderer, FrameEnvelopeAndFirstFrame) {
    Rig rig;
    Screen s;
    s.Fill(' ', 0x07);
    const std::string first(rig.Render(s));
    EXPECT_TRUE(StartsWith(first, "\x1b[?2026h")) << first;
    EXPECT_TRUE(EndsWith(first, "\x1b[?25h\x1b[?2026l"));
    EXPECT_EQ(first.find("\x1b[?25l"), std::string::npos) << "cursor hidden inside a held frame";
    EXPECT_NE(first.find("\x1b[?7l"), std::string::npos) << "autowrap left on";
    EXPECT_EQ(first.find(" q"), std::string::npos) << "a cursor shape the terminal never said";
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos) << "no clear at start";
    EXPECT_EQ(Count(first, "\x1b[37;40m"), 1) << "SGR sent more than once for one attribute";
    EXPECT_EQ(rig.Render(s), "") << "nothing changed, yet bytes went out";
    s.column = 10;
    s.row = 3;
    EXPECT_EQ(rig.Render(s), "\x1b[?2026h\x1b[3;10H\x1b[?2026l");
    EXPECT_EQ(rig.Render(s, 80, 25, true), "\x1b[?2026h\a\x1b[?2026l");
    // Where the terminal said its own shape, which the way out gives back, the PC's is set.
    Rig told;
    console::render::StartRenderer(*told.renderer, {.colours = ColourMode::kSixteen,
                                                    .utf8 = true,
                                                    .synchronizedOutput = true,
                                                    .cursorShape = true});
    EXPECT_NE(std::string(told.Render(s)).find("\x1b[3 q"), std::string::npos)
        << "no blinking underline cursor";

    console::render::Renderer& r = *rig.renderer;
    console::render::ChangeCapabilities(r, {.colours = ColourMode::kSixteen, .utf8 = true});
    s.column = 11;
    EXPECT_EQ(rig.Render(s), "\x1b[C") << "a short frame needs no envelope";
    FillNoise(s, 7);
    const std::string big(rig.Render(s));
    EXPECT_TRUE(StartsWith(big, "\x1b[?25l")) << big.substr(0, 20);
    EXPECT_TRUE(EndsWith(big, "\x1b[?25h"));
    EXPECT_EQ(big.find("\x1b[?2026"), std::string::npos);
}

// Alt keys as ESC and the key (xterm's mode 1036): the user's setting is saved once, before the
// first frame sets the mode, whether that frame is the picture or the "too small" message; every
// later repaint sets it again without saving (that would save our setting), and the way out
// restores it.
TEST(Renderer, AltAsEscapeSavedOnceSetOnEveryRepaint) {
    constexpr std::string_view save = "\x1b[?1036s", set = "\x1b[?1036h", restore = "\x1b[?1036r";
    // Every way out sends the record's resets (tty/), so this one comes back at the end.
    EXPECT_EQ(console::ModeOff(console::OutputDialect::kXterm, console::Mode::kMetaSendsEscape),
              restore);
    for (const bool startsSmall : {false, true}) {
        SCOPED_TRACE(startsSmall ? "starts too small" : "starts at 80x25");
        Rig rig;
        Screen s;
        s.Fill(' ', 0x07);
        std::string sent;
        if (startsSmall) sent += rig.Render(s, 80, 24);
        sent += rig.Render(s);
        EXPECT_EQ(Count(sent, save), 1) << sent;
        EXPECT_LT(sent.find(save), sent.find(set));
        console::render::ForgetScreen(*rig.renderer);
        const std::string repaint(rig.Render(s));
        EXPECT_EQ(Count(repaint, save), 0) << repaint;
        EXPECT_EQ(Count(repaint, set), 1) << repaint;
        const std::string small(rig.Render(s, 70, 20));
        EXPECT_EQ(Count(small, save), 0) << small;
    }
}

// Attribute 9Eh: yellow on blue with the blink bit, which is not shown.
TEST(Renderer, ColoursPerMode) {
    const struct {
        ColourMode mode;
        const char* sgr;
    } cases[] = {
        {ColourMode::kSixteen, "\x1b[93;44m"},
        {ColourMode::kIndexed256, "\x1b[38;5;227;48;5;19m"},
        {ColourMode::kTrueColour, "\x1b[38;2;255;255;85;48;2;0;0;170m"},
    };
    for (const auto& c : cases) {
        Rig rig(c.mode);
        Screen s;
        s.Fill(' ', 0x9E);
        const std::string f(rig.Render(s));
        EXPECT_EQ(Count(f, c.sgr), 1) << int(c.mode) << ": " << f;
        EXPECT_EQ(f.find("\x1b[1m"), std::string::npos);
        EXPECT_EQ(f.find("\x1b[5m"), std::string::npos);
        // Only the part of the attribute that changes goes out.
        s.Put(1, 1, "A", 0x1C);
        EXPECT_NE(std::string(rig.Render(s))
                      .find(c.mode == ColourMode::kSixteen      ? "\x1b[91m"
                            : c.mode == ColourMode::kIndexed256 ? "\x1b[38;5;203m"
                                                                : "\x1b[38;2;255;85;85m"),
                  std::string::npos);
    }
    EXPECT_EQ(console::ColourModeFor("xterm-256color", "truecolor"), ColourMode::kTrueColour);
    EXPECT_EQ(console::ColourModeFor("xterm", "24bit"), ColourMode::kTrueColour);
    EXPECT_EQ(console::ColourModeFor("screen-256color", "truecolor"), ColourMode::kIndexed256);
    EXPECT_EQ(console::ColourModeFor("screen", "truecolor"), ColourMode::kSixteen);
    EXPECT_EQ(console::ColourModeFor("xterm-256color", nullptr), ColourMode::kIndexed256);
    EXPECT_EQ(console::ColourModeFor("linux", ""), ColourMode::kSixteen);
    EXPECT_EQ(console::ColourModeFor(nullptr, nullptr), ColourMode::kSixteen);
    // st shows 24-bit colour and says so by its name alone; a name that only starts like it does
    // not.
    EXPECT_EQ(console::ColourModeFor("st-256color", nullptr), ColourMode::kTrueColour);
    EXPECT_EQ(console::ColourModeFor("st", nullptr), ColourMode::kTrueColour);
    EXPECT_EQ(console::ColourModeFor("stterm-256color", nullptr), ColourMode::kIndexed256);
}

// Control bytes in display memory never reach the terminal: only ESC and the renderer's own CR
// (a cursor move) may appear in a frame that repaints every glyph, the emulator shows every glyph,
// and outside UTF-8 no byte above 0x7E and no unbalanced DEC switch.
TEST(Renderer, NoControlByteFromDisplayMemory) {
    for (bool utf8 : {true, false}) {
        Rig rig(ColourMode::kSixteen, utf8);
        Emulator e(kRows, kColumns);
        Screen s;
        for (int i = 0; i < console::kCells; ++i) {
            s.cells[i * 2] = static_cast<uint8_t>(i);
            s.cells[i * 2 + 1] = 0x07;
        }
        const std::string f(rig.Render(s));
        e.Feed(*rig.frame);
        EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kSixteen, utf8));
        for (unsigned char c : f) {
            // CR and LF only as the renderer's own moves: the screen above shows none leaked.
            EXPECT_TRUE(c >= 0x20 || c == 0x1b || c == '\r' || c == '\n')
                << "byte " << int(c) << " utf8 " << utf8;
            if (!utf8) {
                EXPECT_LT(c, 0x7F);
            }
        }
        EXPECT_EQ(Count(f, "\x1b(0"), Count(f, "\x1b(B")) << "DEC graphics left on";
        if (utf8) {
            EXPECT_EQ(Count(f, "\x1b(0"), 0) << "DEC graphics mixed into UTF-8";
        } else {
            EXPECT_GT(Count(f, "\x1b(0"), 0);
        }
    }
}

// After a symbol some terminals draw double width, the cursor is placed again; box lines and
// blocks, drawn one cell wide everywhere, run on.
TEST(Renderer, CursorPlacedAgainAfterWideCandidates) {
    Rig rig;
    Screen s;
    s.Fill(' ', 0x07);
    rig.Render(s);
    s.Put(1, 2, "\x01X\xc4\xc4Y\x82Z", 0x07);
    const std::string f(rig.Render(s));
    EXPECT_NE(f.find("\xe2\x98\xba\x1b[2GX\xe2\x94\x80\xe2\x94\x80Y\xc3\xa9\x1b[7GZ"),
              std::string::npos)
        << f;
}

// The pager's one-line scroll of rows 8-22 goes out as a region scroll and the new row only.
TEST(Renderer, MovedRowsGoOutAsAScroll) {
    const struct {
        int shift;
        const char* scroll;
    } cases[] = {
        {1, "\x1b[8;22r\x1b[22H\n"},
        {10, "\x1b[8;22r\x1b[22H\n\n\n\n\n\n\n\n\n\n"},
        {-1, "\x1b[8;22r\x1b[8H\x1bM"},
    };
    for (const auto& c : cases) {
        Rig rig;
        Screen s;
        s.Fill(0xB1, 0x19);
        for (int r = 8; r <= 22; ++r) {
            s.Put(1, r, std::string(80, ' '), 0x1F);
            s.Put(3, r, "line " + std::to_string(r) + std::string(50, char('A' + r)), 0x1F);
        }
        rig.Render(s);
        ShiftRows(s, 8, 22, c.shift, 0x1F, 'n');
        const std::string f(rig.Render(s));
        EXPECT_NE(f.find(c.scroll), std::string::npos) << c.shift << ": " << f;
        EXPECT_LT(f.size(), 200u + 90u * (c.shift > 0 ? c.shift : -c.shift)) << c.shift;
        // The region stays for the next scroll of the same rows, which then needs no DECSTBM;
        // a repaint drops it before anything else.
        if (c.shift == 1 || c.shift == -1) {
            ShiftRows(s, 8, 22, c.shift, 0x1F, 'm');
            const std::string again(rig.Render(s));
            EXPECT_EQ(again.find("\x1b[8;22r"), std::string::npos) << again;
            EXPECT_NE(again.find(std::string_view(c.scroll).substr(7)), std::string::npos) << again;
        }
        console::render::ForgetScreen(*rig.renderer);
        const std::string repaint(rig.Render(s));
        EXPECT_LT(repaint.find("\x1b[r"), repaint.find("\x1b[2J")) << "region not reset";
    }
}

// Screens of spaces, blocks and words in a few colours, as the pictures are: long runs of one
// background (erases), colour changes only a space's hidden foreground sees, scrolls, cursor
// moves. The emulator must show display memory after every frame.
TEST(Renderer, EmulatorFollowsSpacesAndColourChanges) {
    constexpr uint8_t kAttributes[] = {0x17, 0x1F, 0x07, 0x70, 0x4E, 0x1C};
    constexpr uint8_t kGlyphs[] = {' ', ' ', ' ', 0x00, 0xFF, 0xDB, 0xC4, 'w'};
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(m.mode) << " utf8 " << m.utf8 << " erase " << m.erase
                     << " margins " << m.margins << " scroll fills " << m.scrollFills);
        Rig rig(m.mode, m.utf8, m.erase, m.margins, m.scrollFills);
        Emulator e(kRows, kColumns, m.scrollFills);
        Screen s;
        s.Fill(' ', 0x17);
        uint32_t seed = 99;
        const auto next = [&](int n) {
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 8) % uint32_t(n));
        };
        for (int step = 0; step < 300; ++step) {
            const int what = next(8);
            const int row = 1 + next(kRows), column = 1 + next(kColumns);
            const int length = 1 + next(kColumns - column + 1);
            uint8_t* cell = s.cells + ((row - 1) * kColumns + column - 1) * 2;
            if (what < 3) {
                const uint8_t glyph = kGlyphs[next(8)], attribute = kAttributes[next(6)];
                for (int i = 0; i < length; ++i) {
                    cell[i * 2] = glyph;
                    cell[i * 2 + 1] = attribute;
                }
            } else if (what < 5) {
                const uint8_t attribute = kAttributes[next(6)];
                for (int i = 0; i < length; ++i)
                    cell[i * 2 + 1] = attribute;
            } else if (what < 7) {
                const int top = 1 + next(24);
                const int bottom = top + 1 + next(kRows - top);
                const int shift = (1 + next(bottom - top)) * (next(2) ? 1 : -1);
                ShiftRows(s, top, bottom, shift, kAttributes[next(6)], ' ');
            } else {
                s.column = column;
                s.row = row;
            }
            rig.Render(s);
            e.Feed(*rig.frame);
            ASSERT_TRUE(ShowsScreen(e, s, m.mode, m.utf8)) << "step " << step;
        }
    }
}

// A space shows only its background: a foreground it cannot show is not sent, and a change of
// it alone sends nothing, except under the cursor, where the terminal draws the cursor in it.
TEST(Renderer, ColoursOnlyForWhatAGlyphShows) {
    const struct {
        const char* name;
        uint8_t glyph, before, after;
        bool atCursor;
        const char* sent;  // the frame's changes; nullptr: no frame at all
    } cases[] = {
        {"space, foreground only", ' ', 0x17, 0x1E, false, nullptr},
        {"00h and FFh are spaces", 0xFF, 0x17, 0x1A, false, nullptr},
        {"space, background", ' ', 0x17, 0x27, false, "\x1b[1;2H\x1b[42m "},
        {"letter, foreground", 'x', 0x17, 0x1E, false, "\x1b[1;2H\x1b[93mx"},
        {"space under the cursor", ' ', 0x17, 0x1E, true, "\x1b[93m \b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Screen s;
        s.Fill('.', 0x17);
        s.Put(2, 1, std::string(1, char(c.glyph)), c.before);
        s.column = c.atCursor ? 2 : 40;
        s.row = c.atCursor ? 1 : 10;
        rig.Render(s);
        s.Put(2, 1, std::string(1, char(c.glyph)), c.after);
        const std::string f(rig.Render(s));
        if (c.sent == nullptr) {
            EXPECT_EQ(f, "");
        } else {
            EXPECT_NE(f.find(c.sent), std::string::npos) << f;
        }
    }
    // The copy keeps the foreground really in force: a later letter in the space's colours
    // gets its own SGR.
    Rig rig;
    Screen s;
    s.Fill(' ', 0x17);
    s.column = 80;
    rig.Render(s);
    s.Put(1, 1, " ", 0x1E);
    EXPECT_EQ(rig.Render(s), "");
    s.Put(1, 1, "y", 0x1E);
    EXPECT_NE(std::string(rig.Render(s)).find("\x1b[93my"), std::string::npos);
}

// The pager's one-line scroll with its position marker (a block in column 4) staying on row 8:
// all 15 rows scroll as one, and the marker is drawn again.
TEST(Renderer, ScrollCarriesRowsThatDifferInAFewCells) {
    Rig rig(ColourMode::kSixteen, true, true);
    Emulator e(kRows, kColumns);
    Screen s;
    s.Fill(' ', 0x07);
    for (int r = 8; r <= 22; ++r)
        s.Put(4, r, "text of line " + std::to_string(r) + std::string(50, char('a' + r)), 0x17);
    s.Put(4, 8, "\xdb", 0x14);
    s.column = 4;
    s.row = 8;
    rig.Render(s);
    e.Feed(*rig.frame);
    ShiftRows(s, 8, 22, 1, 0x17, ' ');
    s.Put(2, 22, std::string(76, ' '), 0x17);
    s.Put(4, 8, "\xdb", 0x14);
    s.Put(4, 9, "t", 0x17);
    const std::string f(rig.Render(s));
    e.Feed(*rig.frame);
    EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kSixteen, true));
    EXPECT_NE(f.find("\x1b[8;22r"), std::string::npos) << f;
    EXPECT_LT(f.size(), 120u) << f;
}

// The pager scrolling line by line with the cursor on its position marker, which moves down a
// row now and then: the marker's old cell is blanked before the scroll (it rides along), the
// exposed row is drawn from where LF left the cursor, and the emulator shows display memory.
TEST(Renderer, PagerScrollWithTheCursorOnTheMarker) {
    for (const ModeCase& m : kModes) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(m.mode) << " utf8 " << m.utf8 << " erase " << m.erase
                     << " margins " << m.margins << " scroll fills " << m.scrollFills);
        Rig rig(m.mode, m.utf8, m.erase, m.margins, m.scrollFills);
        Emulator e(kRows, kColumns, m.scrollFills);
        Screen s;
        s.Fill(' ', 0x07);
        for (int r = 8; r <= 22; ++r)
            s.Put(4, r, " line " + std::to_string(r) + std::string(40 + r, char('a' + r)), 0x17);
        int marker = 8;
        s.Put(4, marker, "\xdb", 0x14);
        s.column = 4;
        s.row = marker;
        rig.Render(s);
        e.Feed(*rig.frame);
        for (int step = 0; step < 12; ++step) {
            ShiftRows(s, 8, 22, 1, 0x17, ' ');
            s.Put(4, 22, " next line " + std::to_string(step) + std::string(30 + step, 'n'), 0x17);
            s.Put(4, marker - 1 < 8 ? 8 : marker - 1, " ", 0x17);  // the marker's old cell
            if (step % 3 != 2) ++marker;
            s.Put(4, marker, "\xdb", 0x14);
            s.row = marker;
            const std::string f(rig.Render(s));
            e.Feed(*rig.frame);
            ASSERT_TRUE(ShowsScreen(e, s, m.mode, m.utf8)) << "step " << step << " " << f;
            EXPECT_EQ(Count(f, "\x1b[22;") + Count(f, "\x1b[22H"), 1)
                << "moved to row 22 again " << f;
        }
    }
}

// A pager whose frame differs row by row beside the text (columns 1-3 and 78-80): where the
// terminal has left and right margins, a line's scroll moves only the text's columns, so the
// frame is not drawn again; the margins are set once and kept, and a repaint resets them.
TEST(Renderer, ScrollBetweenMarginsWhereTheTerminalHasThem) {
    uint32_t seed = 5;
    const auto line = [&](int n) {
        std::string text = "line " + std::to_string(n);
        while (text.size() < 60) {
            seed = seed * 1103515245u + 12345u;
            text += char('a' + (seed >> 16) % 26);
            if ((seed >> 8) % 5 == 0) text += ' ';
        }
        return text;
    };
    const std::string leftGlyph = "\xe2\x99\xa6", rightGlyph = "\xe2\x99\xa3";  // 04h, 05h
    for (const bool margins : {false, true}) {
        SCOPED_TRACE(margins ? "margins" : "full width");
        Rig rig(ColourMode::kTrueColour, true, true, margins);
        Emulator e(kRows, kColumns);
        Screen s;
        s.Fill(' ', 0x07);
        for (int r = 1; r <= kRows; ++r) {
            s.Put(1, r, std::string(3, '\x04'), uint8_t(0x01 + r % 7));
            s.Put(78, r, std::string(3, '\x05'), uint8_t(0x10 + r % 7));
        }
        for (int r = 8; r <= 22; ++r) {
            s.Put(4, r, std::string(74, ' '), 0x17);
            s.Put(4, r, " " + line(r), 0x17);
        }
        s.column = 4;
        s.row = 8;
        rig.Render(s);
        e.Feed(*rig.frame);
        std::string sent;
        size_t largest = 0;
        for (int step = 0; step < 10; ++step) {
            for (int r = 8; r < 22; ++r)
                std::memcpy(s.Row(r) + 6, s.Row(r + 1) + 6, 74 * 2);
            s.Put(4, 22, std::string(74, ' '), 0x17);
            s.Put(4, 22, " " + line(23 + step), 0x17);
            const std::string f(rig.Render(s));
            e.Feed(*rig.frame);
            ASSERT_TRUE(ShowsScreen(e, s, ColourMode::kTrueColour, true)) << step << " " << f;
            sent += f;
            if (step > 0) largest = std::max(largest, f.size());  // the first sets the margins
        }
        EXPECT_EQ(Count(sent, "\x1b[?69h"), margins ? 1 : 0) << sent;
        if (!margins) continue;
        EXPECT_EQ(Count(sent, leftGlyph) + Count(sent, rightGlyph), 0) << "the frame drawn again";
        EXPECT_LE(Count(sent, "s\x1b["), 3) << "margins set again and again: " << sent;
        EXPECT_LT(largest, 100u) << sent;  // the envelope, a place, LF, the line, the cursor
        console::render::ForgetScreen(*rig.renderer);
        const std::string repaint(rig.Render(s));
        EXPECT_LT(repaint.find("\x1b[?69l"), repaint.find("\x1b[2J")) << "margins kept";
        e.Feed(*rig.frame);
        EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kTrueColour, true));
    }
    EXPECT_EQ(console::ModeOff(console::OutputDialect::kXterm, console::Mode::kLeftRightMargins),
              "\x1b[?69l");
}

// Erases (ED's clear, ECH, the rows a scroll exposes) only where TERM names a terminal that fills
// them with the background; elsewhere every cell goes out with its colours.
TEST(Renderer, BackgroundEraseOnlyWhereTheTerminalHasIt) {
    const struct {
        const char* term;
        bool erase;
    } terms[] = {
        {"xterm-256color", true}, {"xterm-kitty", true},      {"xterm", true},
        {"vte-256color", true},   {"alacritty", true},        {"wezterm", true},
        {"foot-extra", true},     {"ms-terminal", true},      {"linux", true},
        {"screen", false},        {"screen-256color", false}, {"tmux-256color", false},
        {"dumb", false},          {"vt100", false},           {"", false},
        {nullptr, false},
    };
    for (const auto& t : terms) {
        EXPECT_EQ(console::BackgroundEraseFor(t.term), t.erase) << (t.term ? t.term : "null");
    }
    for (bool erase : {true, false}) {
        SCOPED_TRACE(erase);
        Rig rig(ColourMode::kSixteen, true, erase);
        Emulator e(kRows, kColumns);
        Screen s;
        s.Fill(' ', 0x17);
        for (int r = 8; r <= 22; ++r)
            s.Put(4, r, "line " + std::to_string(r), 0x1F);
        const std::string first(rig.Render(s));
        e.Feed(*rig.frame);
        ShiftRows(s, 8, 22, 1, 0x17, ' ');
        s.Put(1, 5, std::string(60, ' '), 0x47);
        const std::string next(rig.Render(s));
        e.Feed(*rig.frame);
        EXPECT_TRUE(ShowsScreen(e, s, ColourMode::kSixteen, true));
        EXPECT_NE(next.find("\x1b[8;22r"), std::string::npos) << next;
        // The first frame clears in the blanks' colours and paints none of them again.
        EXPECT_EQ(first.find("44m\x1b[H\x1b[2J") != std::string::npos, erase) << first;
        EXPECT_EQ(Count(first, " ") < 20, erase) << first;
        EXPECT_EQ(next.find("X") != std::string::npos, erase) << next;
        for (const std::string& f : {first, next}) {
            if (!erase) {
                EXPECT_EQ(f.find("X"), std::string::npos) << f;
                EXPECT_GE(Count(f, " "), 60) << "spaces not painted";
            }
        }
        if (!erase) {
            // The exposed row 22 is painted whole, in its colours, right after the scroll.
            EXPECT_NE(next.find("\x1b[22H\n" + std::string(80, ' ')), std::string::npos) << next;
        }
    }
}

// GNU screen's EL, modelled on libvterm (which fills erases with the pen's background): the
// default background for the erase, then the pen's own again. Frames are fed whole.
void FeedWithDefaultColourErase(Emulator& e, std::string_view frame) {
    VTermState* state = vterm_obtain_state(e.vt);
    for (size_t at; (at = frame.find("\x1b[K")) != std::string_view::npos;) {
        vterm_input_write(e.vt, frame.data(), at);
        VTermValue pen;
        vterm_state_get_penattr(state, VTERM_ATTR_BACKGROUND, &pen);
        vterm_input_write(e.vt, "\x1b[49m\x1b[K", 8);
        char again[32];
        const VTermColor& c = pen.color;
        const int n = VTERM_COLOR_IS_RGB(&c)
                          ? std::snprintf(again, sizeof again, "\x1b[48;2;%d;%d;%dm", c.rgb.red,
                                          c.rgb.green, c.rgb.blue)
                          : std::snprintf(again, sizeof again, "\x1b[48;5;%dm", c.indexed.idx);
        if (!VTERM_COLOR_IS_DEFAULT_BG(&c)) vterm_input_write(e.vt, again, size_t(n));
        frame.remove_prefix(at + 3);
    }
    vterm_input_write(e.vt, frame.data(), frame.size());
}

// The screen's last cell on a terminal whose EL takes its default colours (screen): it shows the
// program's background after a glyph there turns blank and after a repaint. The same frames
// made as if the terminal filled its erases leave the cell in the default colour on this model,
// so the model can catch the fault.
TEST(Renderer, LastCellKeepsItsColourWhereErasesTakeTheDefault) {
    for (const ColourMode mode :
         {ColourMode::kSixteen, ColourMode::kIndexed256, ColourMode::kTrueColour}) {
        for (const bool saidToFill : {false, true}) {
            SCOPED_TRACE(std::to_string(int(mode)) + (saidToFill ? " said to fill" : ""));
            Rig rig(mode, true, saidToFill);
            Emulator e(kRows, kColumns);
            Screen s;
            s.Fill(' ', 0x17);
            s.Put(1, 25, std::string(79, 'x') + "y", 0x4E);
            s.column = 10;
            s.row = 5;
            FeedWithDefaultColourErase(e, rig.Render(s));
            EXPECT_TRUE(ShowsScreen(e, s, mode, true));
            s.Put(80, 25, " ", 0x47);
            FeedWithDefaultColourErase(e, rig.Render(s));
            EXPECT_EQ(bool(ShowsScreen(e, s, mode, true)), !saidToFill);
            console::render::ForgetScreen(*rig.renderer);
            FeedWithDefaultColourErase(e, rig.Render(s));
            EXPECT_EQ(bool(ShowsScreen(e, s, mode, true)), !saidToFill);
        }
    }
}

TEST(Renderer, TooSmallSaysSoAndRepaintsWhenItFits) {
    Rig rig;
    Screen s;
    s.Fill('x', 0x07);
    rig.Render(s);
    const std::string small(rig.Render(s, 80, 24));
    EXPECT_NE(small.find("needs 80x25, now 80x24"), std::string::npos) << small;
    EXPECT_EQ(rig.Render(s, 80, 24), "") << "message repeated";
    EXPECT_NE(std::string(rig.Render(s, 79, 30)).find("now 79x30"), std::string::npos);
    EXPECT_NE(std::string(rig.Render(s, 79, 30, true)).find('\a'), std::string::npos);
    const std::string back(rig.Render(s, 80, 25));
    EXPECT_NE(back.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(Count(back, "x"), console::kCells) << "not all repainted";
    const std::string zero(rig.Render(s, 0, 0));
    EXPECT_EQ(zero, "") << "0x0 is 80x25";
}

TEST(Renderer, ForgetScreenRepaintsAll) {
    Rig rig;
    Screen s;
    s.Fill('w', 0x07);  // a letter no escape sequence of the frame holds
    rig.Render(s);
    console::render::ForgetScreen(*rig.renderer);
    EXPECT_EQ(Count(rig.Render(s), "w"), console::kCells);
}

}  // namespace
