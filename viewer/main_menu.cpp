// The viewer's main routine, the main menu's values and the four entries it opens.
#include "viewer/main_menu.h"

#include <iterator>

#include "console/console.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "viewer/keys.h"
#include "viewer/menu_engine.h"
#include "viewer/reader_places.h"
#include "viewer/section_menus.h"

namespace viewer {

namespace {

// The entries on consecutive rows from the labels' first row, in the labels' order.
constexpr int16_t kIntroductionRow = content::kMainMenuFirstRow;
constexpr int16_t kGameReviewsRow = kIntroductionRow + 1;
constexpr int16_t kNewsRow = kIntroductionRow + 2;
constexpr int16_t kCreditsRow = kIntroductionRow + 3;
static_assert(std::ssize(content::kMainMenuLabels) == kCreditsRow - kIntroductionRow + 1);

// A page's name and the rows of its picture that carry its words.
struct PageWords {
    std::string_view title;
    int16_t firstTextRow, lastTextRow;
};
constexpr PageWords kIntroductionWords = {kIntroductionTitle, kIntroductionFirstTextRow,
                                          kIntroductionLastTextRow};
constexpr PageWords kCreditsWords = {kCreditsTitle, kCreditsFirstTextRow, kCreditsLastTextRow};

// Shows a whole-screen page until Esc; every other code, each half of an extended key alone
// included, paints it again.
void ShowPage(const console::ScreenPicture& picture, const PageWords& words) {
    do {
        console::ShowPicture(picture);
        console::MoveCursor(console::kColumns, console::kRows);
        console::ReportPlace({console::PlaceKind::Page,
                              words.title,
                              {},
                              0,
                              0,
                              {},
                              words.firstTextRow,
                              words.lastTextRow,
                              console::PlaceNote::None});
        PageKey = console::ReadKeyByte();
    } while (PageKey != kEsc);
}

}  // namespace

void SetMainMenu(MenuState& state) {
    SetMenuValues(state, content::kMainMenuLabels, kIntroductionRow, MainSelection);
}

void OpenEntry(MenuState& state) {
    MainSelection = state.currentRow;
    switch (state.currentRow + state.columnOffset) {
        case kIntroductionRow:
            ShowPage(content::IntroductionPicture, kIntroductionWords);
            return;
        case kGameReviewsRow:
            RunReviewsMenu(state);
            return;
        case kNewsRow:
            RunNewsMenu(state);
            return;
        case kCreditsRow:
            ShowPage(content::CreditsPicture, kCreditsWords);
            return;
    }
}

void RunViewer() {
    MainSelection = kIntroductionRow;
    ContentKind = ArticleKind::GameReview;
    for (;;) {
        SetMainMenu(SharedMenuState);
        RunMenu(SharedMenuState);
    }
}

}  // namespace viewer
