// The viewer from its start: the main menu, its pages, the way back from a section menu, and
// the end of the program.
#include "viewer/main_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "console/headless/headless.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "viewer/pager.h"
#include "viewer/test_support.h"

namespace {

using namespace std::string_view_literals;
using console::headless::FeedKeys;
using console::headless::KeysLeft;
using console::headless::RunProgram;

// An extended key is two codes, 0 and then a scan code. The sv suffix keeps the leading zero, at
// which a plain C string would end.
constexpr auto kUp = "\0H"sv;
constexpr auto kDown = "\0P"sv;
constexpr auto kLeft = "\0K"sv;
constexpr auto kRight = "\0M"sv;
constexpr auto kEnter = "\r"sv;
constexpr auto kEsc = "\x1b"sv;

// Returns the exit code. The viewer's own loop has no way out, so the keys have to bring an Esc to
// the main menu, or a break has to end the run.
int RunViewer(std::string_view keys) {
    console::headless::Reset();
    viewer::MainSelection = 1;  // the viewer's start must set it
    FeedKeys(keys);
    return RunProgram([] { viewer::RunViewer(); });
}

// highlightedRow is a screen row: 5 to 8, for the four entries from the top.
struct Walk {
    const char* what;
    std::string keys;  // Esc on the main menu follows
    int highlightedRow;
};

// Appends by each view's length, so the zeros inside extended keys are kept.
std::string Keys(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts)
        out += p;
    return out;
}

// A move changes only currentRow, while MainSelection changes when an entry is opened, and each
// return from RunMenu sets the menu up from MainSelection again. Up, Enter, Esc remembers row 8;
// two more Ups reach row 6, and Ctrl-C puts the highlight back on 8.
const Walk kWalks[] = {
    {"start", "", 5},
    {"up from the first wraps", Keys({kUp}), 8},
    {"down to credits", Keys({kDown, kDown, kDown}), 8},
    {"down from the last wraps", Keys({kDown, kDown, kDown, kDown}), 5},
    {"left and right only repaint", Keys({kDown, kLeft, kRight}), 6},
    {"other keys only repaint", Keys({kDown, "a", "\0G"sv, "\0Q"sv}), 6},
    {"ctrl-c brings the highlight back to Introduction", Keys({kDown, kDown, kDown, "\x03"}), 5},
    {"extended 0,3 too", Keys({kUp, "\0\x03"sv}), 5},
    {"extended 0,13 neither opens nor stays", Keys({kUp, "\0\r"sv}), 5},
    {"extended 0,27 does not end the program", Keys({kUp, "\0\x1b"sv, kDown}), 6},
    {"credits closed comes back highlighted", Keys({kUp, kEnter, kEsc}), 8},
    {"ctrl-c goes back to the entry opened last", Keys({kUp, kEnter, kEsc, kUp, kUp, "\x03"}), 8},
    {"moving does not change the remembered entry",
     Keys({kUp, kEnter, kEsc, kDown, kDown, "\0\x03"sv}), 8},
    {"introduction closed", Keys({kEnter, "x", kEsc, kDown}), 6},
    {"game reviews closed comes back highlighted", Keys({kDown, kEnter, kDown, kDown, kEsc}), 6},
    {"news closed comes back highlighted", Keys({kDown, kDown, kEnter, kUp, kEsc}), 7},
    {"ctrl-c after a section goes back to it", Keys({kDown, kEnter, kEsc, kDown, "\x03"}), 6},
    {"an article read and closed", Keys({kDown, kDown, kEnter, kEnter, "\0O"sv, kEsc, kEsc}), 7},
};

TEST(MainMenu, HighlightAfterEachWalk) {
    for (const Walk& w : kWalks) {
        SCOPED_TRACE(w.what);
        // Esc on the main menu moves the cursor and ends the program without repainting, so the
        // last pass's picture and highlight are still there to compare.
        const int code = RunViewer(w.keys + std::string(kEsc));
        EXPECT_EQ(code, 0);
        EXPECT_EQ(KeysLeft(), 0);
        // Labels count from 0 and rows from 5, so row 7 shows label 2.
        viewer_test::ExpectMenuScreen(content::MainMenuPicture, 61, w.highlightedRow,
                                      content::kMainMenuLabels[w.highlightedRow - 5]);
        EXPECT_EQ(console::Console.cursorColumn, 1);
        EXPECT_EQ(console::Console.cursorRow, 25);
    }
}

TEST(MainMenu, StartSetsTheMenuAndContentKind) {
    console::headless::Reset();
    // Both globals start with values other than the expected ones, so a start that left either
    // alone would fail.
    viewer::ContentKind = viewer::ArticleKind::NewsArticle;
    viewer::MainSelection = 8;
    FeedKeys(kEsc);
    ASSERT_EQ(RunProgram([] { viewer::RunViewer(); }), 0);
    EXPECT_EQ(viewer::MainSelection, 5);
    EXPECT_EQ(viewer::ContentKind, viewer::ArticleKind::GameReview);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(viewer::LabelAt(5 + i), content::kMainMenuLabels[i]);
}

TEST(MainMenu, BreakEndsWith255) {
    console::headless::Reset();
    FeedKeys(kDown);
    // The break stands before the Esc: an exit code of 255, where Esc gives 0, tells which of them
    // ended the run.
    console::headless::FeedBreak();
    FeedKeys(kEsc);
    EXPECT_EQ(RunProgram([] { viewer::RunViewer(); }), 255);
}

// A page stays until Esc, whatever else is pressed, and is painted whole again for every code.
TEST(Pages, StayUntilEsc) {
    struct Case {
        int row;
        const console::ScreenPicture& picture;
    };
    const Case cases[] = {{5, content::IntroductionPicture}, {8, content::CreditsPicture}};
    for (const Case& c : cases) {
        // None of these holds a 27, so the Esc fed after them is the first code to close the page.
        // Arrows, Enter and Ctrl-C, which act in a menu, only repaint here.
        for (std::string_view keys : {""sv, "\0H"sv, "\0P\r a\x03"sv, "\0\0"sv}) {
            SCOPED_TRACE(c.row);
            console::headless::Reset();
            // Static, so that the lambda can use it without a capture; it outlives each round and
            // is therefore cleared by hand.
            static viewer::MenuState state;
            state = viewer::MenuState{};
            // Starts at 5 so that the credits case, which expects 8, shows OpenEntry storing the
            // row.
            viewer::MainSelection = 5;
            viewer::SetMainMenu(state);
            state.currentRow = static_cast<int16_t>(c.row);
            FeedKeys(keys);
            FeedKeys(kEsc);
            ASSERT_EQ(RunProgram([] { viewer::OpenEntry(state); }), 0);
            EXPECT_EQ(KeysLeft(), 0);
            EXPECT_EQ(viewer::MainSelection, c.row);
            EXPECT_EQ(viewer::PageKey, 27);
            EXPECT_EQ(state.menuKey, 0) << "a page reads into PageKey, not MenuKey";
            // ASSERT stops at the first wrong cell, where a wholly different page could report two
            // failures for each of 2000 cells.
            for (int r = 1; r <= 25; ++r) {
                for (int col = 1; col <= 80; ++col) {
                    ASSERT_EQ(console::headless::CharAt(col, r),
                              viewer_test::PictureChar(c.picture, col, r));
                    ASSERT_EQ(console::headless::AttributeAt(col, r),
                              viewer_test::PictureAttribute(c.picture, col, r));
                }
            }
            // The page leaves the cursor in the bottom right corner after each painting.
            EXPECT_EQ(console::Console.cursorColumn, 80);
            EXPECT_EQ(console::Console.cursorRow, 25);
        }
    }
}

// Each code of an extended key counts alone: a scan code of 27 closes the page.
TEST(Pages, ExtendedKeyWithScanCode27ClosesThePage) {
    console::headless::Reset();
    static viewer::MenuState state;
    state = viewer::MenuState{};
    viewer::SetMainMenu(state);
    state.currentRow = 8;
    // The page reads one code at a time: 0 repaints, 27 closes, and the q stays unread, which is
    // the one key left.
    FeedKeys("\0\x1b"sv);
    FeedKeys("q");
    ASSERT_EQ(RunProgram([] { viewer::OpenEntry(state); }), 0);
    EXPECT_EQ(KeysLeft(), 1);
}

}  // namespace
