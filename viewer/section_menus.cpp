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
#include "viewer/menu_engine.h"
#include "viewer/pager.h"

namespace viewer {

namespace {

struct SectionSettings {
    ArticleKind section;
    int16_t firstRow, lastRow;
    const console::ScreenPicture& picture;
    void (*openArticle)(MenuState&);
};

constexpr int16_t LastRowOf(int firstRow, int labels) {
    return static_cast<int16_t>(firstRow + labels - 1);
}

const SectionSettings kReviewsSettings = {
    ArticleKind::GameReview,
    content::kReviewsFirstRow,
    LastRowOf(content::kReviewsFirstRow, std::size(content::kReviewLabels)),
    content::GameReviewsMenuPicture,
    OpenReviewArticle,
};
const SectionSettings kNewsSettings = {
    ArticleKind::NewsArticle,
    content::kNewsFirstRow,
    LastRowOf(content::kNewsFirstRow, std::size(content::kNewsLabels)),
    content::NewsMenuPicture,
    OpenNewsArticle,
};

// Every entry a section menu offers has a row (checked when the viewer is built), and the pager
// returns only on Esc, so one pass is the whole of it.
void OpenArticle(const MenuState& state, ArticleKind section) {
    const content::ArticleEntry& entry = ArticleEntryOf(*FindArticle(section, EntryNumber(state)));
    ViewLength = entry.length;
    // Beyond the new length ViewBuffer keeps an earlier article; the pager never shows it.
    std::memcpy(ViewBuffer, content::ArticleStore + entry.firstPosition - 1, entry.length);
    RunPager(state);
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
    ContentKind = settings.section;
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
    OpenArticle(state, ArticleKind::GameReview);
}
void OpenNewsArticle(MenuState& state) {
    OpenArticle(state, ArticleKind::NewsArticle);
}

}  // namespace viewer
