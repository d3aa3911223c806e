// The real issueview in a pseudo-terminal: every menu, every article and back out, compared
// cell by cell (glyph, foreground, background) with the pictures and the article text.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "console/cp437/cp437.h"
#include "content/article_store.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "tests/e2e/pty_screen.h"
#include "tests/e2e/xterm_screen.h"

namespace {

using console::CellIndex;
using console::kColumns;
using console::kRows;

constexpr std::string_view kUp = "\x1b[A", kDown = "\x1b[B", kEnd = "\x1b[F", kHome = "\x1b[H",
                           kPgDn = "\x1b[6~", kEnter = "\r", kEsc = "\x1b";

// What display memory should hold, and where the cursor should stand.
struct Expected {
    std::array<uint8_t, console::kScreenBytes> cells;
    int cursorColumn, cursorRow;
};

Expected Menu(const console::ScreenPicture& picture, int row, std::string_view label) {
    Expected e{};
    std::memcpy(e.cells.data(), picture.bytes, console::kScreenBytes);
    for (size_t i = 0; i < label.size(); ++i) {
        const int cell = CellIndex(content::kMenuLabelColumn, row) + static_cast<int>(i);
        e.cells[cell * 2] = static_cast<uint8_t>(label[i]);
        e.cells[cell * 2 + 1] = 0x09;  // light blue on black
    }
    e.cursorColumn = content::kMenuLabelColumn + static_cast<int>(label.size());
    e.cursorRow = row;
    return e;
}

Expected Page(const console::ScreenPicture& picture) {
    Expected e{};
    std::memcpy(e.cells.data(), picture.bytes, console::kScreenBytes);
    e.cursorColumn = kColumns;
    e.cursorRow = kRows;
    return e;
}

// The article at firstPosition of the store, paged to offset over frame. The text area (rows
// 8-22, the window at columns 4-77) and the marker's rule are written out as the documents give
// them, not taken from the pager, so that this oracle checks the pager's own values.
Expected Pager(const console::ScreenPicture& frame, int firstPosition, int length, int offset) {
    Expected e{};
    std::memcpy(e.cells.data(), frame.bytes, console::kScreenBytes);
    const char* text = content::ArticleStore + firstPosition - 1 + offset;
    for (int r = 8; r <= 22; ++r) {
        for (int c = 1; c <= kColumns; ++c) {
            const int cell = CellIndex(c, r);
            e.cells[cell * 2] = static_cast<uint8_t>(text[CellIndex(c, r - 7)]);
            if (c >= 4 && c <= 77) e.cells[cell * 2 + 1] = 0x17;
        }
    }
    // The marker row: 15 on the last page, 15 / (lines - 14) on the first, and row 0 drawn on
    // row 1.
    const int lines = length / kColumns;
    int marker = offset == 0 ? 15 / (lines - 14) : 15 * (offset / kColumns + 1) / (lines - 14);
    if (marker < 1) marker = 1;
    const int cell = CellIndex(4, 7 + marker);
    e.cells[cell * 2] = 0xDB;
    e.cells[cell * 2 + 1] = 0x14;
    e.cursorColumn = 4;
    e.cursorRow = 7 + marker;
    return e;
}

// Differences between the terminal and what is expected, at most a few, as text.
std::string Differences(const e2e::PtyScreen& screen, const Expected& e) {
    std::ostringstream out;
    int shown = 0;
    for (int r = 1; r <= kRows && shown < 5; ++r) {
        for (int c = 1; c <= kColumns && shown < 5; ++c) {
            const int cell = CellIndex(c, r);
            const uint8_t character = e.cells[cell * 2], attribute = e.cells[cell * 2 + 1];
            const char32_t glyph = console::Cp437ToUnicode(character);
            const e2e::Cell got = screen.CellAt(c, r);
            const int fg = screen.PcForegroundAt(c, r), bg = screen.PcBackgroundAt(c, r);
            // Only what a cell shows: a space shows no foreground, so its colour is not compared;
            // every other glyph, a full block too, shows both (fonts with line spacing leave a
            // line of the background above and below a block).
            const bool fgMatters = glyph != U' ';
            if (got.glyph != glyph || (fgMatters && fg != (attribute & 0x0F)) ||
                bg != ((attribute >> 4) & 0x07)) {
                out << "(" << c << "," << r << "): U+" << std::hex << got.glyph << " fg "
                    << std::dec << fg << " bg " << bg << ", want U+" << std::hex << uint32_t(glyph)
                    << std::dec << " fg " << (attribute & 0x0F) << " bg "
                    << ((attribute >> 4) & 0x07) << "\n";
                ++shown;
            }
        }
    }
    const e2e::Place cursor = screen.Cursor();
    if (cursor.column != e.cursorColumn || cursor.row != e.cursorRow) {
        out << "cursor (" << cursor.column << "," << cursor.row << "), want (" << e.cursorColumn
            << "," << e.cursorRow << ")\n";
    }
    return out.str();
}

class ViewerWalk : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.Start(ISSUEVIEW_PATH)) << screen.Error();
        Expect(Menu(content::MainMenuPicture, 5, content::kMainMenuLabels[0]), "at start");
    }

    // Sends keys and waits until the terminal shows e.
    void Press(std::string_view keys, const Expected& e, const std::string& what) {
        screen.Send(keys);
        Expect(e, what);
    }

    void Expect(const Expected& e, const std::string& what) {
        const bool shown = screen.WaitFor([&] { return Differences(screen, e).empty(); });
        EXPECT_TRUE(shown) << what << ":\n" << Differences(screen, e) << screen.ScreenText();
    }

    Expected MainMenu(int row) {
        return Menu(content::MainMenuPicture, row, content::kMainMenuLabels[row - 5]);
    }

    e2e::PtyScreen screen;
};

TEST_F(ViewerWalk, EveryMenuAndArticleAndBackOut) {
    Press(kDown, MainMenu(6), "down to Game Reviews");
    Press(kEnter, Menu(content::GameReviewsMenuPicture, 16, content::kReviewLabels[0]),
          "Game Reviews opened");
    for (int k = 0; k < 9; ++k) {
        const int row = 16 + k;
        const content::ArticleEntry entry = content::kArticleEntries[k];
        const console::ScreenPicture& frame = content::ReviewFramePicture(k + 1);
        const std::string name(content::kReviewLabels[k]);
        Press(kEnter, Pager(frame, entry.firstPosition, entry.length, 0), name + " opened");
        Press(kDown, Pager(frame, entry.firstPosition, entry.length, 80), name + " down");
        Press(kEnd, Pager(frame, entry.firstPosition, entry.length, entry.length - 1200),
              name + " end");
        Press(kHome, Pager(frame, entry.firstPosition, entry.length, 0), name + " home");
        Press(kEsc, Menu(content::GameReviewsMenuPicture, row, content::kReviewLabels[k]),
              name + " closed");
        if (k < 8) {
            Press(kDown,
                  Menu(content::GameReviewsMenuPicture, row + 1, content::kReviewLabels[k + 1]),
                  "next review");
        }
    }
    Press(kDown, Menu(content::GameReviewsMenuPicture, 16, content::kReviewLabels[0]),
          "reviews wrap");
    Press(kEsc, MainMenu(6), "Game Reviews closed");

    Press(kDown, MainMenu(7), "down to News/Releases");
    Press(kEnter, Menu(content::NewsMenuPicture, 17, content::kNewsLabels[0]), "News opened");
    for (int k = 0; k < 4; ++k) {
        const int row = 17 + k;
        const content::ArticleEntry entry = content::kArticleEntries[9 + k];
        const console::ScreenPicture& frame = content::NewsFramePicture;
        const std::string name(content::kNewsLabels[k]);
        Press(kEnter, Pager(frame, entry.firstPosition, entry.length, 0), name + " opened");
        Press(kPgDn, Pager(frame, entry.firstPosition, entry.length, 800), name + " pgdn");
        Press(kEnd, Pager(frame, entry.firstPosition, entry.length, entry.length - 1200),
              name + " end");
        Press(kEsc, Menu(content::NewsMenuPicture, row, content::kNewsLabels[k]), name + " closed");
        if (k < 3) {
            Press(kDown, Menu(content::NewsMenuPicture, row + 1, content::kNewsLabels[k + 1]),
                  "next news");
        }
    }
    Press(kUp, Menu(content::NewsMenuPicture, 19, content::kNewsLabels[2]), "news up");
    Press(kEsc, MainMenu(7), "News closed");

    Press(kDown, MainMenu(8), "down to Credits");
    Press(kEnter, Page(content::CreditsPicture), "Credits opened");
    screen.Send(kUp);
    Press("x", Page(content::CreditsPicture), "Credits after other keys");
    Press(kEsc, MainMenu(8), "Credits closed");
    Press(kDown, MainMenu(5), "wrap to Introduction");
    Press(kEnter, Page(content::IntroductionPicture), "Introduction opened");
    Press(kEsc, MainMenu(5), "Introduction closed");
    Press(kUp, MainMenu(8), "up wraps to Credits");
    Press("\x03", MainMenu(5), "ctrl-c back to the entry opened last");

    screen.Send(kEsc);
    const e2e::ExitStatus status = screen.WaitExit();
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, 0);
    Expected last = MainMenu(5);
    last.cursorColumn = 1;
    last.cursorRow = 25;
    EXPECT_EQ(Differences(screen, last), "") << "the title screen stays, cursor at (1,25)";
}

TEST_F(ViewerWalk, BreakKeyEndsWith255AndShowsCaretC) {
    Press(kDown, MainMenu(6), "down");
    screen.Send("\x1c");  // Ctrl-\, the break key
    const e2e::ExitStatus status = screen.WaitExit();
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, 255);
    EXPECT_TRUE(screen.ScreenContains("^C")) << screen.ScreenText();
    // The break writes at the cursor, just after the highlighted label.
    EXPECT_EQ(screen.GlyphAt(75, 6), U'^');
    EXPECT_EQ(screen.GlyphAt(76, 6), U'C');
}

TEST_F(ViewerWalk, BreakInThePagerEndsWith255) {
    Press(kDown, MainMenu(6), "down");
    const content::ArticleEntry entry = content::kArticleEntries[0];
    Press(kEnter, Menu(content::GameReviewsMenuPicture, 16, content::kReviewLabels[0]), "opened");
    Press(kEnter, Pager(content::ReviewFramePicture(1), entry.firstPosition, entry.length, 0),
          "article");
    screen.Send("\x1c");
    const e2e::ExitStatus status = screen.WaitExit();
    ASSERT_TRUE(status.exited);
    EXPECT_EQ(status.code, 255);
    EXPECT_TRUE(screen.ScreenContains("^C")) << screen.ScreenText();
}

// The highlight and the pictures' colours read back the same whichever colour form the
// terminal is sent: 16 SGR colours, 256-colour indices or 24-bit VGA values.
TEST(ViewerColours, SameScreenInEveryColourMode) {
    const e2e::StartOptions modes[] = {
        {{{"TERM", "xterm"}}, "", e2e::StdinMode::Pty, ""},
        {{{"TERM", "xterm-256color"}}, "", e2e::StdinMode::Pty, ""},
        {{{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, "", e2e::StdinMode::Pty, ""},
    };
    for (const e2e::StartOptions& mode : modes) {
        SCOPED_TRACE(mode.environment.back().second);
        e2e::PtyScreen screen;
        ASSERT_TRUE(screen.Start(ISSUEVIEW_PATH, {}, mode)) << screen.Error();
        auto shows = [&](const Expected& e) {
            return screen.WaitFor([&] { return Differences(screen, e).empty(); });
        };
        // Keys typed before the program has its terminal set up may be dropped with the
        // terminal's input queue, so the first key waits for the first frame.
        const Expected start = Menu(content::MainMenuPicture, 5, content::kMainMenuLabels[0]);
        ASSERT_TRUE(shows(start)) << Differences(screen, start);
        const Expected menu = Menu(content::MainMenuPicture, 6, content::kMainMenuLabels[1]);
        screen.Send(kDown);
        EXPECT_TRUE(shows(menu)) << Differences(screen, menu);
        const Expected reviews =
            Menu(content::GameReviewsMenuPicture, 20, content::kReviewLabels[4]);
        screen.Send("\r\x1b[B\x1b[B\x1b[B\x1b[B");
        EXPECT_TRUE(shows(reviews)) << Differences(screen, reviews);
        const content::ArticleEntry entry = content::kArticleEntries[4];
        const Expected page =
            Pager(content::ReviewFramePicture(5), entry.firstPosition, entry.length, 0);
        screen.Send(kEnter);
        EXPECT_TRUE(shows(page)) << Differences(screen, page);
        screen.Send("\x1c");
        EXPECT_EQ(screen.WaitExit().code, 255);
    }
}

// Every line of every review, one Down at a time to the last page and one Up at a time back,
// before a terminal that answers as xterm (24-bit, left and right margins: the pager's scroll
// moves only the text's columns), before silent ones, and before one whose scrolls do not fill
// with the background (kitty): every screen is the article's.
TEST(ViewerScrollWalk, EveryLineInEveryTerminalMode) {
    const std::string xtermAnswers =
        "\x1bP1$r0;38:5:130m\x1b\\\x1bP1$r0;38:2::1:2:3m\x1b\\\x1bP1$r2 "
        "q\x1b\\\x1b[?2026;0$y\x1b[?69;2$y"
        "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
    const struct {
        const char* name;
        const char* term;
        bool answers;
        bool scrollFills = true;
    } modes[] = {
        {"answers as xterm", "xterm", true},
        {"silent, 256 colours", "xterm-256color", false},
        {"silent, 16 colours", "xterm", false},
        // Erases fill with the background, scrolls bring rows in in the default one: the
        // article's blank lines must still come in blue.
        {"kitty's fills", "xterm-kitty", false, false},
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        e2e::StartOptions o;
        o.environment = {{"TERM", m.term}, {"COLORTERM", ""}};
        if (m.answers) o.answers.answerToDa1 = xtermAnswers;
        o.scrollFills = m.scrollFills;
        e2e::PtyScreen screen;
        ASSERT_TRUE(screen.Start(ISSUEVIEW_PATH, {}, o)) << screen.Error();
        const auto shows = [&](const Expected& e, const std::string& what) {
            const bool shown = screen.WaitFor([&] { return Differences(screen, e).empty(); });
            EXPECT_TRUE(shown) << what << ":\n" << Differences(screen, e) << screen.ScreenText();
            return shown;
        };
        ASSERT_TRUE(shows(Menu(content::MainMenuPicture, 5, content::kMainMenuLabels[0]), "start"));
        screen.Send(kDown);
        screen.Send(kEnter);
        for (int k = 0; k < 9; ++k) {
            const content::ArticleEntry entry = content::kArticleEntries[k];
            const console::ScreenPicture& frame = content::ReviewFramePicture(k + 1);
            const auto page = [&](int offset) {
                return Pager(frame, entry.firstPosition, entry.length, offset);
            };
            ASSERT_TRUE(shows(
                Menu(content::GameReviewsMenuPicture, 16 + k, content::kReviewLabels[k]), "menu"));
            screen.Send(kEnter);
            ASSERT_TRUE(shows(page(0), "opened"));
            const int last = entry.length - 1200;
            for (int offset = 80; offset <= last; offset += 80) {
                screen.Send(kDown);
                ASSERT_TRUE(shows(page(offset), "down to " + std::to_string(offset)));
            }
            for (int offset = last - 80; offset >= 0; offset -= 80) {
                screen.Send(kUp);
                ASSERT_TRUE(shows(page(offset), "up to " + std::to_string(offset)));
            }
            screen.Send(kEsc);
            if (k < 8) screen.Send(kDown);
        }
        EXPECT_EQ(screen.Output().find("\x1b[?69h") != std::string::npos, m.answers)
            << "margins used where the terminal has none, or not where it has them";
        screen.Send("\x1c");
        EXPECT_EQ(screen.WaitExit().code, 255);
    }
}

// The pager's cursor rests on the scroll marker, a full block, where the PC's underline cursor
// (drawn in the block's colour) cannot be seen. A terminal that keeps its own cursor shape (a
// block, most often) would cover the marker with it: there the cursor is hidden while it rests
// on the marker, and shown again off it and on the way out. Where the terminal said its shape,
// the PC's underline is set and stays visible.
TEST(ViewerCursor, HiddenOnTheMarkerOnlyWhereTheTerminalKeepsItsOwnShape) {
    const struct {
        const char* name;
        std::string answers;
        bool visibleOnMarker;
    } cases[] = {
        {"a terminal that does not say its shape", "", false},
        {"one that says it (xterm's steady block)", "\x1bP1$r2 q\x1b\\\x1b[?64;1c", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::StartOptions o;
        o.environment = {{"TERM", "xterm-256color"}};
        o.answers.answerToDa1 = c.answers;
        e2e::PtyScreen screen;
        ASSERT_TRUE(screen.Start(ISSUEVIEW_PATH, {}, o)) << screen.Error();
        const auto shows = [&](const Expected& e) {
            return screen.WaitFor([&] { return Differences(screen, e).empty(); });
        };
        ASSERT_TRUE(shows(Menu(content::MainMenuPicture, 5, content::kMainMenuLabels[0])));
        EXPECT_TRUE(screen.CursorVisible()) << "menu";
        screen.Send(kDown);
        screen.Send(kEnter);
        ASSERT_TRUE(shows(Menu(content::GameReviewsMenuPicture, 16, content::kReviewLabels[0])));
        const content::ArticleEntry entry = content::kArticleEntries[0];
        const console::ScreenPicture& frame = content::ReviewFramePicture(1);
        screen.Send(kEnter);
        ASSERT_TRUE(shows(Pager(frame, entry.firstPosition, entry.length, 0)));
        EXPECT_EQ(screen.CursorVisible(), c.visibleOnMarker) << "on the marker";
        screen.Send(kDown);
        ASSERT_TRUE(shows(Pager(frame, entry.firstPosition, entry.length, 80)));
        EXPECT_EQ(screen.CursorVisible(), c.visibleOnMarker) << "on the marker, a line on";
        if (c.visibleOnMarker) {
            EXPECT_EQ(screen.CursorShape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
        }
        screen.Send(kEsc);
        ASSERT_TRUE(shows(Menu(content::GameReviewsMenuPicture, 16, content::kReviewLabels[0])));
        EXPECT_TRUE(screen.CursorVisible()) << "back in the menu";
        screen.Send(kEnter);
        ASSERT_TRUE(shows(Pager(frame, entry.firstPosition, entry.length, 0)));
        screen.Send("\x1c");
        EXPECT_EQ(screen.WaitExit().code, 255);
        EXPECT_TRUE(screen.CursorVisible()) << "after the way out from the pager";
    }
}

// The cells xterm printed against the expected ones: the first few differences, as text.
std::string PrintedDifferences(const std::vector<std::vector<e2e::PrintedCell>>& rows,
                               const Expected& e) {
    std::ostringstream out;
    int shown = 0;
    for (int r = 1; r <= kRows && shown < 4; ++r) {
        for (int c = 1; c <= kColumns && shown < 4; ++c) {
            const uint8_t* cell = e.cells.data() + CellIndex(c, r) * 2;
            const char32_t want =
                cell[0] == 0 || cell[0] == 0xFF ? U' ' : console::Cp437ToUnicode(cell[0]);
            // xterm prints no blank cells at the end of a row: their colours go unseen.
            const bool have = static_cast<size_t>(c) <= rows[r - 1].size();
            const e2e::PrintedCell p = have ? rows[r - 1][c - 1] : e2e::PrintedCell{U' ', -1, -1};
            if (p.glyph != want || (have && p.background != ((cell[1] >> 4) & 7)) ||
                (want != U' ' && p.foreground != (cell[1] & 0x0F))) {
                out << "(" << c << "," << r << ") shows U+" << std::hex << uint32_t(p.glyph) << " "
                    << std::dec << p.foreground << " on " << p.background << ", want U+" << std::hex
                    << uint32_t(want) << std::dec << " " << (cell[1] & 0x0F) << " on "
                    << ((cell[1] >> 4) & 7) << "\n";
                ++shown;
            }
        }
    }
    return out.str();
}

// The same walk over every line of Spellcasting 201 in a real xterm under Xvfb, where the
// machine has both: xterm answers the start-up questions itself (24-bit colour, left and right
// margins), and every screen it prints after a key is the article's.
TEST(ViewerInXterm, EveryScreenOfAWalkIsTheArticle) {
    e2e::XtermScreen xterm;
    if (!xterm.Start(XTERM_RELAY_PATH, ISSUEVIEW_PATH)) GTEST_SKIP() << xterm.Error();
    std::vector<std::vector<e2e::PrintedCell>> rows;
    const auto shows = [&](const Expected& e, const std::string& what) {
        std::string differences = "no screen printed";
        // A loaded machine's xterm may take its time; only a hung one takes 30 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // Printing is asked between frames, never in the middle of one.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!xterm.ReadScreen(rows)) continue;
            differences = PrintedDifferences(rows, e);
            if (differences.empty()) return true;
        }
        std::string text;
        for (const auto& row : rows) {
            for (const e2e::PrintedCell& cell : row)
                text += cell.glyph < 0x80 ? char(cell.glyph) : '#';
            text += "\n";
        }
        ADD_FAILURE() << what << ":\n" << differences << text;
        return false;
    };
    ASSERT_TRUE(shows(Menu(content::MainMenuPicture, 5, content::kMainMenuLabels[0]), "start"));
    xterm.Type(kDown);
    ASSERT_TRUE(shows(Menu(content::MainMenuPicture, 6, content::kMainMenuLabels[1]), "down"));
    xterm.Type(kEnter);
    for (int i = 1; i < 7; ++i)
        xterm.Type(kDown);
    ASSERT_TRUE(shows(Menu(content::GameReviewsMenuPicture, 22, content::kReviewLabels[6]),
                      "Spellcasting 201 in the menu"));
    xterm.Type(kEnter);
    const content::ArticleEntry entry = content::kArticleEntries[6];
    const auto page = [&](int offset) {
        return Pager(content::ReviewFramePicture(7), entry.firstPosition, entry.length, offset);
    };
    ASSERT_TRUE(shows(page(0), "opened"));
    const int last = entry.length - 1200;
    for (int offset = 80; offset <= last; offset += 80) {
        xterm.Type(kDown);
        ASSERT_TRUE(shows(page(offset), "down to " + std::to_string(offset)));
    }
    for (int offset = last - 80; offset >= 0; offset -= 80) {
        xterm.Type(kUp);
        ASSERT_TRUE(shows(page(offset), "up to " + std::to_string(offset)));
    }
    xterm.Type(kEsc);
    ASSERT_TRUE(shows(Menu(content::GameReviewsMenuPicture, 22, content::kReviewLabels[6]),
                      "back in the menu"));
    xterm.Type("\x1c");
}

}  // namespace
