// The article pager over fixture articles whose every cell is distinct, so a wrong line, a
// shifted column, a touched attribute or a stale marker shows.
#include "viewer/pager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/headless/headless.h"
#include "content/issue_pictures.h"
#include "viewer/main_menu.h"
#include "viewer/test_support.h"

namespace {

using namespace std::string_view_literals;
using console::headless::FeedKeys;
using console::headless::KeysLeft;
using console::headless::RunProgram;

// Kept at namespace scope because the lambdas handed to RunProgram capture nothing. A test that
// calls RunPager directly runs on whatever the last setup left here.
viewer::MenuState state;
uint8_t article[viewer::kViewBufferSize];

// Line j: its number, then a letter that changes with the line, over all 80 columns (the
// margins included, to show that they are written in the frame's colours).
void LoadFixture(int lines) {
    for (int j = 1; j <= lines; ++j) {
        uint8_t* line = article + (j - 1) * 80;
        std::memset(line, 'a' + j % 26, 80);
        const std::string number = std::to_string(j);
        std::memcpy(line + 6, number.data(), number.size());
        // Columns 1 and 80 lie outside the window's columns 4-77, so these two marks must appear
        // in the frame's own colours.
        line[0] = '<';
        line[79] = '>';
    }
    // The whole buffer is filled before the article is laid over its start, so a page read past
    // ViewLength shows # where article has other text.
    std::memset(viewer::ViewBuffer, '#', sizeof viewer::ViewBuffer);
    std::memcpy(viewer::ViewBuffer, article, lines * 80);
    viewer::ViewLength = static_cast<int16_t>(lines * 80);
}

const console::ScreenPicture& Frame() {
    return content::ReviewFramePicture(3);
}

// Runs the pager on a fixture of the given length over review frame 3; keys then Esc.
void Page(int lines, std::string_view keys) {
    console::headless::Reset();
    LoadFixture(lines);
    state = viewer::MenuState{};
    // With no column offset this is entry 18, and 18 - 16 + 1 gives frame 3, the picture Frame
    // returns.
    state.currentRow = 18;
    viewer::ContentKind = viewer::ArticleKind::GameReview;
    FeedKeys(keys);
    // The closing Esc is added here, so keys must not hold one: the pager would stop early and the
    // KeysLeft check would fail.
    FeedKeys("\x1b");
    // A failed ASSERT returns from Page alone; the calling test still goes on to its own checks.
    ASSERT_EQ(RunProgram([] { viewer::RunPager(state); }), 0);
    EXPECT_EQ(KeysLeft(), 0);
}

struct MarkerRows {
    int lines;
    std::vector<int> rows;  // first page to last, one line at a time
};

// Each value is 15 * (offset + 80) / (length - 1120), rounded down. For 16 lines the divisor is
// 160, so the two pages give 1200 / 160 = 7 and 2400 / 160 = 15.
const MarkerRows kMarkerRows[] = {
    {16, {7, 15}},
    {20, {2, 5, 7, 10, 12, 15}},
    {22, {1, 3, 5, 7, 9, 11, 13, 15}},
    {25, {1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 15}},
    {29, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {38, {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6, 7, 8, 8, 9, 10, 10, 11, 11, 12, 13, 13, 14, 15}},
};

TEST(MarkerRow, FollowsTheTable) {
    for (const MarkerRows& m : kMarkerRows) {
        SCOPED_TRACE(m.lines);
        // The last page starts at line n - 14 and holds 15 lines, so a page can start on n - 14
        // different lines.
        ASSERT_EQ(static_cast<int>(m.rows.size()), m.lines - 14);
        for (size_t k = 0; k < m.rows.size(); ++k) {
            EXPECT_EQ(viewer::MarkerRow(k * 80, m.lines * 80), m.rows[k]) << "page " << k;
        }
    }
}

TEST(MarkerRow, LastPageIsRow15ForEveryLength) {
    // On the last page the offset is length - 1200, so the same factor stands above and below the
    // line and the result is exactly 15. The lengths start at 15 because at 14 lines the divisor
    // would be zero.
    for (int lines = 15; lines <= 38; ++lines) {
        EXPECT_EQ(viewer::MarkerRow((lines - 15) * 80, lines * 80), 15) << lines << " lines";
    }
}

// Down one line at a time: each page and its marker, and a Down past the last page refused.
TEST(Pager, DownLineByLine) {
    for (const MarkerRows& m : kMarkerRows) {
        const int pages = static_cast<int>(m.rows.size());
        // The final round presses Down once too often. With 16 lines the second Down would reach
        // 160, which is not below 1280 - 1120, so the offset stays 80.
        for (int downs = 0; downs <= pages; ++downs) {
            SCOPED_TRACE(std::to_string(m.lines) + " lines, " + std::to_string(downs) + " downs");
            Page(m.lines, viewer_test::Repeat("\0P"sv, downs));
            const int page = downs < pages ? downs : pages - 1;
            EXPECT_EQ(viewer::PageOffset, page * 80);
            viewer_test::ExpectPagerScreen(Frame(), article, page * 80, m.rows[page]);
        }
    }
}

struct MoveCase {
    const char* what;
    int lines;
    // A zero byte and a scan code make one extended key; other bytes are plain keys. The sv suffix
    // keeps the zeros, where a plain C string would end at the first.
    std::string_view keys;
    int wantOffset;
};

const MoveCase kMoves[] = {
    {"up on the first page", 20, "\0H"sv, 0},
    {"pgup on the first page", 38, "\0I"sv, 0},
    {"pgdn on 16 lines: 800 + 1120 is not below 1280", 16, "\0Q"sv, 0},
    {"pgdn on 24 lines: nine lines left, refused whole", 24, "\0Q"sv, 0},
    {"pgdn on 25 lines: exactly ten lines left", 25, "\0Q"sv, 800},
    {"pgdn twice on 38 lines", 38, "\0Q\0Q"sv, 1600},
    {"pgdn three times on 38 lines: the third refused", 38, "\0Q\0Q\0Q"sv, 1600},
    {"pgup from line 10 refused", 38,
     "\0G"
     "\0P\0P\0P\0P\0P\0P\0P\0P\0P\0I"sv,
     720},
    {"pgup from line 11 to the first page", 38, "\0P\0P\0P\0P\0P\0P\0P\0P\0P\0P\0I"sv, 0},
    {"pgup after pgdn", 29, "\0Q\0P\0I"sv, 80},
    {"up after down", 22, "\0P\0P\0H"sv, 80},
    {"end", 36, "\0O"sv, 1680},
    {"end twice", 27, "\0O\0O"sv, 960},
    {"down after end refused", 25, "\0O\0P"sv, 800},
    {"home after end", 38, "\0O\0H\0G"sv, 0},
    {"home on the first page", 16, "\0G"sv, 0},
    {"enter, letters, ctrl-c change nothing", 29, "\0P\r a\x03"sv, 80},
    {"left, right and unknown scan codes change nothing", 29, "\0P\0K\0M\0\x03\0\0\0S"sv, 80},
};

TEST(Pager, Moves) {
    for (const MoveCase& c : kMoves) {
        SCOPED_TRACE(c.what);
        Page(c.lines, c.keys);
        EXPECT_EQ(viewer::PageOffset, c.wantOffset);
        // The expected row comes from MarkerRow itself, so this checks where the marker is drawn;
        // its values rest on the MarkerRow tests.
        viewer_test::ExpectPagerScreen(Frame(), article, c.wantOffset,
                                       viewer::MarkerRow(c.wantOffset, c.lines * 80));
    }
}

TEST(Pager, EndShowsTheLastLinesWithTheMarkerOnRow15) {
    for (int lines : {16, 20, 22, 25, 27, 28, 29, 30, 33, 36, 38}) {
        SCOPED_TRACE(lines);
        Page(lines, "\0P\0O"sv);
        viewer_test::ExpectPagerScreen(Frame(), article, (lines - 15) * 80, 15);
    }
}

TEST(Pager, HomeShowsTheSameViewAsOpening) {
    Page(33, ""sv);
    // A copy is needed because the second Page call resets the console and draws over the same
    // display memory.
    std::vector<uint8_t> opened(console::Console.displayMemory,
                                console::Console.displayMemory + console::kScreenBytes);
    Page(33, "\0Q\0P\0G"sv);
    EXPECT_EQ(std::memcmp(opened.data(), console::Console.displayMemory, opened.size()), 0);
    // For 33 lines the marker is 1200 / 1520 = 0, and row 0 draws on the window's first row, which
    // is screen row 8.
    EXPECT_EQ(console::headless::CharAt(4, 8), viewer_test::kMarkerGlyph)
        << "more than 29 lines: the first page has its marker on window row 1";
}

TEST(Pager, EscRestoresTheWholeScreenAsWindow) {
    for (std::string_view keys : {""sv, "\0P"sv, "\0O\0H"sv}) {
        Page(20, keys);
        const console::TextWindow window = console::Console.textWindow;
        EXPECT_EQ(window.left, 1);
        EXPECT_EQ(window.top, 1);
        EXPECT_EQ(window.right, 80);
        EXPECT_EQ(window.bottom, 25);
        // RunPager puts back the window but not the colours, so the marker's red on blue, set last
        // by PaintPage, is still current.
        EXPECT_EQ(console::Console.currentAttribute, viewer_test::kMarkerAttribute);
        EXPECT_EQ(viewer::PageKey, 27);
    }
}

TEST(Pager, ExtendedScanCode27EndsThePager) {
    console::headless::Reset();
    LoadFixture(20);
    state = viewer::MenuState{};
    state.currentRow = 16;
    // The pair 0, 27 matches no move but leaves 27 in PageKey, which ends the loop with q unread.
    // Page would not do here, since it adds an Esc and expects no keys left.
    FeedKeys("\0P\0\x1bq"sv);
    ASSERT_EQ(RunProgram([] { viewer::RunPager(state); }), 0);
    EXPECT_EQ(KeysLeft(), 1);
    EXPECT_EQ(viewer::PageOffset, 80);
    EXPECT_EQ(console::Console.textWindow.right, 80);
    EXPECT_EQ(console::Console.textWindow.bottom, 25);
}

TEST(Pager, StartsOnTheFirstPageEveryTime) {
    // End leaves PageOffset at 23 * 80 = 1840, so the second run starts at 0 only if RunPager sets
    // it back.
    Page(38, "\0O"sv);
    console::headless::Reset();
    FeedKeys("\x1b");
    ASSERT_EQ(RunProgram([] { viewer::RunPager(state); }), 0);
    EXPECT_EQ(viewer::PageOffset, 0);
}

TEST(PagerBackground, FrameFollowsContentKindAndEntry) {
    struct Case {
        viewer::ArticleKind kind;
        int entry;
        const console::ScreenPicture* frame;  // nullptr: nothing shown
    };
    std::vector<Case> cases;
    for (int entry = 16; entry <= 24; ++entry) {
        cases.push_back(
            {viewer::ArticleKind::GameReview, entry, &content::ReviewFramePicture(entry - 15)});
    }
    for (int entry : {15, 17, 20, 25}) {
        cases.push_back({viewer::ArticleKind::NewsArticle, entry, &content::NewsFramePicture});
    }
    // Entries 15 and 25 work out as frames 0 and 10, outside 1-9, so nothing is drawn and the
    // screen stays blank.
    cases.push_back({viewer::ArticleKind::GameReview, 15, nullptr});
    cases.push_back({viewer::ArticleKind::GameReview, 25, nullptr});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        console::headless::Reset();
        viewer::ContentKind = c.kind;
        viewer::MenuState s{};
        s.currentRow = static_cast<int16_t>(c.entry);
        viewer::PaintPagerBackground(s);
        const uint8_t* want = c.frame ? c.frame->bytes : nullptr;
        for (int i = 0; i < console::kScreenBytes; ++i) {
            // Each cell is a character byte followed by its attribute byte, so even offsets hold
            // the spaces.
            const uint8_t blank = i % 2 == 0 ? ' ' : 0x07;
            ASSERT_EQ(console::Console.displayMemory[i], want ? want[i] : blank) << "byte " << i;
        }
    }
}

// The entry is the row plus the column offset, as in any menu of the engine.
TEST(PagerBackground, EntryNumberCountsTheColumnOffset) {
    viewer::MenuState s{};
    s.currentRow = 18;
    s.columnOffset = 0;
    EXPECT_EQ(viewer::EntryNumber(s), 18);
    s.currentRow = 1;
    s.columnOffset = 24;
    EXPECT_EQ(viewer::EntryNumber(s), 25);
}

}  // namespace
