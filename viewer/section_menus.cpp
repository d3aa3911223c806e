// The two section menus differ only in the values of their settings record.
#include "viewer/section_menus.h"

#include <cstring>
#include <iterator>

#include "console/console.h"
#include "content/article_store.h"
#include "content/issue_pictures.h"
#include "content/labels.h"
#include "viewer/article_table.h"
#include "viewer/keys.h"
#include "viewer/main_menu.h"
#include "viewer/menu_engine.h"
#include "viewer/pager.h"

namespace viewer {

namespace {

struct SectionSettings {
    Section section;
    int16_t firstRow, lastRow;
    ArticleKind kind;
    const console::ScreenPicture& picture;
    void (*openArticle)(MenuState&);
};

constexpr int16_t LastRowOf(int firstRow, int labels) {
    return static_cast<int16_t>(firstRow + labels - 1);
}

const SectionSettings kReviewsSettings = {
    Section::GameReviews,
    content::kReviewsFirstRow,
    LastRowOf(content::kReviewsFirstRow, std::size(content::kReviewLabels)),
    ArticleKind::GameReview,
    content::GameReviewsMenuPicture,
    OpenReviewArticle,
};
const SectionSettings kNewsSettings = {
    Section::NewsReleases,
    content::kNewsFirstRow,
    LastRowOf(content::kNewsFirstRow, std::size(content::kNewsLabels)),
    ArticleKind::NewsArticle,
    content::NewsMenuPicture,
    OpenNewsArticle,
};

void OpenArticle(const MenuState& state, Section section) {
    do {
        const ArticleRow* row = FindArticle(section, EntryNumber(state));
        if (row == nullptr) return;  // every entry a menu offers has a row
        const content::ArticleEntry& entry = ArticleEntryOf(*row);
        ViewLength = entry.length;
        // Beyond the new length ViewBuffer keeps an earlier article; the pager never shows it.
        std::memcpy(ViewBuffer, content::ArticleStore + entry.firstPosition - 1, entry.length);
        RunPager(state);
    } while (PageKey != kEsc);
}

void RunSectionMenu(MenuState& state, const SectionSettings& settings) {
    for (const ArticleRow& row : ArticleTable) {
        if (row.section == settings.section) StoreLabel(row.entryNumber, row.label);
    }
    state.currentRow = settings.firstRow;
    state.firstRow = settings.firstRow;
    state.lastRow = settings.lastRow;
    state.column = content::kMenuLabelColumn;
    state.highlightColor = kHighlightColor;
    state.highlightBackground = kMenuBackground;
    state.normalColor = kNormalColor;
    state.normalBackground = kMenuBackground;
    ContentKind = settings.kind;
    do {
        console::ShowPicture(settings.picture);
        console::SetForeground(state.highlightColor);
        console::SetBackground(state.highlightBackground);
        console::MoveCursor(state.column, state.currentRow);
        console::WriteText(CurrentLabel(state));
        state.menuKey = console::ReadKeyByte();
        if (state.menuKey == kExtendedKey) {
            state.menuKey = console::ReadKeyByte();  // a scan code of 27 ends the menu like Esc
            if (state.menuKey == kScanUp) MoveUp(state);
            if (state.menuKey == kScanDown) MoveDown(state);
        } else if (state.menuKey == kEnter) {
            settings.openArticle(state);
        }
    } while (state.menuKey != kEsc);
}

}  // namespace

void RunReviewsMenu(MenuState& state) {
    RunSectionMenu(state, kReviewsSettings);
}
void RunNewsMenu(MenuState& state) {
    RunSectionMenu(state, kNewsSettings);
}

void OpenReviewArticle(MenuState& state) {
    OpenArticle(state, Section::GameReviews);
}
void OpenNewsArticle(MenuState& state) {
    OpenArticle(state, Section::NewsReleases);
}

}  // namespace viewer
