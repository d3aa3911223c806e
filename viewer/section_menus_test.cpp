// The Game Reviews and News/Releases menus: their highlight, the keys they ignore, and the
// article each entry opens.
#include "viewer/section_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "console/headless/headless.h"
#include "content/article_store.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "viewer/article_table.h"
#include "viewer/main_menu.h"
#include "viewer/menu_engine.h"
#include "viewer/pager.h"
#include "viewer/test_support.h"

namespace {

using namespace std::string_view_literals;
using console::headless::FeedKeys;
using console::headless::KeysLeft;
using console::headless::RunProgram;
using viewer::MenuState;

MenuState state;

// The section menus run on what the main menu's RunMenu left in the state.
void AsLeftByTheMainMenu(int mainRow) {
    console::headless::Reset();
    state = MenuState{};
    viewer::MainSelection = static_cast<int16_t>(mainRow);
    viewer::SetMainMenu(state);
    // RunSectionMenu sets the labels and rows but reuses the column fields already in state, so
    // they have to be filled in here before a section menu runs.
    viewer::SetUpRunMenu(state);
}

struct Section {
    const char* name;
    void (*run)(MenuState&);
    const console::ScreenPicture& picture;
    const std::string_view* labels;
    // Both rows are inclusive, and the label of row r is labels[r - firstRow]: 16-24 makes nine
    // reviews, 17-20 four news entries.
    int firstRow, lastRow;
    viewer::ArticleKind kind;
};

const Section kReviews = {"reviews",
                          viewer::RunReviewsMenu,
                          content::GameReviewsMenuPicture,
                          content::kReviewLabels,
                          16,
                          24,
                          viewer::ArticleKind::GameReview};
const Section kNews = {"news",
                       viewer::RunNewsMenu,
                       content::NewsMenuPicture,
                       content::kNewsLabels,
                       17,
                       20,
                       viewer::ArticleKind::NewsArticle};

// Carries the section into the lambda given to RunProgram, which captures nothing. It must be set
// before each run that uses it.
const Section* current = nullptr;

// Adds no Esc of its own: keys must end the menu themselves, or the caller must feed something
// else that does. Returns RunProgram's exit code, 0 when the menu ended normally.
int RunSection(const Section& section, std::string_view keys) {
    current = &section;
    FeedKeys(keys);
    return RunProgram([] { current->run(state); });
}

struct Walk {
    const char* what;
    std::string_view keys;  // Esc follows
    int reviewsRow, newsRow;
};

// In the last walk the Down after Enter goes to the pager, not the menu, and the Esc after it
// closes only the article. If Enter opened nothing, that Down would move the highlight one row too
// far.
const Walk kWalks[] = {
    {"opens on the first entry", ""sv, 16, 17},
    {"up from the first wraps to the last", "\0H"sv, 24, 20},
    {"down and up", "\0P\0P\0H"sv, 17, 18},
    {"down from the last wraps to the first", "\0H\0P"sv, 16, 17},
    {"left, right, home, end, pgup, pgdn change nothing", "\0P\0K\0M\0G\0O\0I\0Q"sv, 17, 18},
    {"letters, ctrl-c, 0,3 and 0,13 change nothing", "\0Pa Z\x03\0\x03\0\r"sv, 17, 18},
    {"an article read and closed keeps the entry", "\0P\0P\r\0P\x1b"sv, 18, 19},
};

TEST(SectionMenus, HighlightAfterEachWalk) {
    for (const Section* section : {&kReviews, &kNews}) {
        for (const Walk& w : kWalks) {
            SCOPED_TRACE(std::string(section->name) + ": " + w.what);
            AsLeftByTheMainMenu(6);
            ASSERT_EQ(RunSection(*section, std::string(w.keys) + "\x1b"), 0);
            EXPECT_EQ(KeysLeft(), 0);
            EXPECT_EQ(state.menuKey, 27);
            EXPECT_EQ(viewer::ContentKind, section->kind);
            const int row = section == &kReviews ? w.reviewsRow : w.newsRow;
            EXPECT_EQ(state.currentRow, row);
            // The whole screen is compared, so after the article walk this also shows that the
            // menu picture has replaced the article's frame and text.
            viewer_test::ExpectMenuScreen(section->picture, 61, row,
                                          section->labels[row - section->firstRow]);
        }
    }
}

TEST(SectionMenus, ExtendedScanCode27EndsTheMenuLikeEsc) {
    for (const Section* section : {&kReviews, &kNews}) {
        AsLeftByTheMainMenu(6);
        // The pair 0, 27 leaves 27 in menuKey, which ends the menu before it reads q; that is the
        // one key left.
        ASSERT_EQ(RunSection(*section, "\0P\0\x1bq"sv), 0);
        EXPECT_EQ(KeysLeft(), 1);
        EXPECT_EQ(state.menuKey, 27);
    }
}

TEST(SectionMenus, WriteAllTheirLabelsEveryTime) {
    AsLeftByTheMainMenu(7);
    ASSERT_EQ(RunSection(kNews, "\x1b"sv), 0);
    // The two menus share the label rows 17-20, so running news, reviews and news again shows that
    // each run writes over what the other left there.
    AsLeftByTheMainMenu(6);
    ASSERT_EQ(RunSection(kReviews, "\x1b"sv), 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(viewer::LabelAt(16 + i), content::kReviewLabels[i]);
    ASSERT_EQ(RunSection(kNews, "\x1b"sv), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(viewer::LabelAt(17 + i), content::kNewsLabels[i]);
    // The news rows start at 17, so row 16 still holds the label from the reviews run.
    EXPECT_EQ(viewer::LabelAt(16), content::kReviewLabels[0]) << "entry 16 is not the news'";
}

// Enter on each entry shows its own article over its own frame. The run ends with a break in
// the pager, which writes "^C" over the marker cell and the one after it.
TEST(SectionMenus, EnterOpensTheEntrysArticleOverItsFrame) {
    for (const Section* section : {&kReviews, &kNews}) {
        for (int row = section->firstRow; row <= section->lastRow; ++row) {
            SCOPED_TRACE(std::string(section->name) + " row " + std::to_string(row));
            AsLeftByTheMainMenu(6);
            const viewer::ArticleRow* article =
                viewer::FindArticle(section == &kReviews ? viewer::ArticleKind::GameReview
                                                         : viewer::ArticleKind::NewsArticle,
                                    row);
            ASSERT_NE(article, nullptr);
            EXPECT_EQ(article->label, section->labels[row - section->firstRow]);
            const content::ArticleEntry entry = viewer::ArticleEntryOf(*article);
            current = section;
            // The menu opens on its first row, so row - firstRow Downs reach this entry: none for
            // review 16, eight for review 24.
            FeedKeys(viewer_test::Repeat("\0P"sv, row - section->firstRow));
            FeedKeys("\r");
            // The break ends the program inside the pager, with exit code 255, so the article is
            // still on the screen to be compared. An Esc would return to the menu, which paints
            // over it.
            console::headless::FeedBreak();
            ASSERT_EQ(RunProgram([] { current->run(state); }), 255);
            EXPECT_EQ(viewer::ViewLength, entry.length);
            const int marker = viewer::MarkerRow(0, entry.length);
            // Window row 1 is screen row 8, hence the 7. A 16-line article has its marker on
            // window row 7, screen row 14; a 38-line one gives 0, which draws on screen row 8.
            const int markerRow = 7 + (marker < 1 ? 1 : marker);
            const console::ScreenPicture& frame = section == &kReviews
                                                      ? content::ReviewFramePicture(row - 15)
                                                      : content::NewsFramePicture;
            // The backspace after the marker puts the cursor back on column 4, so the ^C covers
            // columns 4 and 5 of that row.
            viewer_test::ExpectPagerScreen(frame, viewer_test::StoreText(entry.firstPosition), 0,
                                           marker, {markerRow, 4, 5});
        }
    }
}

TEST(SectionMenus, ArticleTableMatchesTheStore) {
    // Article numbers 1-13 in menu order, each used once.
    std::string used(14, '.');
    for (const viewer::ArticleRow& row : viewer::ArticleTable) {
        // Finding an x here means that two rows share an article number. Slot 0 is spare, since
        // the numbers start at 1.
        EXPECT_EQ(used[row.articleNumber], '.');
        used[row.articleNumber] = 'x';
    }
    EXPECT_EQ(viewer::FindArticle(viewer::ArticleKind::GameReview, 20)->label, "Terminator ][");
    EXPECT_EQ(
        viewer::ArticleEntryOf(*viewer::FindArticle(viewer::ArticleKind::GameReview, 20)).length,
        1280);
    // Row 16 is a review row only, and 25 is past the last review. OpenArticle dereferences what
    // FindArticle returns, so every row a menu offers must have an article.
    EXPECT_EQ(viewer::FindArticle(viewer::ArticleKind::NewsArticle, 16), nullptr);
    EXPECT_EQ(viewer::FindArticle(viewer::ArticleKind::GameReview, 25), nullptr);
}

// A short article read after a long one shows only its own lines, though ViewBuffer still
// holds the long one's tail.
TEST(SectionMenus, ShortArticleAfterLongShowsOnlyItsOwnLines) {
    AsLeftByTheMainMenu(6);
    // Spellcasting 201 (38 lines), then Terminator ][ (16 lines): End, then Down (refused).
    FeedKeys("\0P\0P\0P\0P\0P\0P\r\0O\x1b\0H\0H\r\0O\0P\x1b\x1b"sv);
    ASSERT_EQ(RunProgram([] { viewer::RunReviewsMenu(state); }), 0);
    EXPECT_EQ(state.currentRow, 20);
    EXPECT_EQ(viewer::ViewLength, 1280);
    // End gives 1280 - 1200 = 80; the Down after it would give 160, which is not below 1280 -
    // 1120, and is refused.
    EXPECT_EQ(viewer::PageOffset, 80);
    ASSERT_EQ(std::memcmp(viewer::ViewBuffer, viewer_test::StoreText(8561), 1280), 0);

    // Once more over a buffer whose every other character would show if read.
    console::headless::Reset();
    std::memset(viewer::ViewBuffer, '#', sizeof viewer::ViewBuffer);
    // OpenReviewArticle does not set ContentKind; RunSectionMenu does that, and this call goes
    // round it. The row is still 20 from the run above, which selects frame 5.
    viewer::ContentKind = viewer::ArticleKind::GameReview;
    // From offset 80 both the Down to 160 and the PgDn to 880 are refused. One Esc is enough, as
    // no menu loop is running.
    FeedKeys("\0O\0P\0Q\x1b"sv);
    ASSERT_EQ(RunProgram([] { viewer::OpenReviewArticle(state); }), 0);
    viewer_test::ExpectPagerScreen(content::ReviewFramePicture(5), viewer_test::StoreText(8561), 80,
                                   15);
}

}  // namespace
