// The two section menus differ only in the values of their settings record.
#include "viewer/section_menus.h"

#include <cstring>

#include "console/console.h"
#include "content/article_store.h"
#include "content/issue_pictures.h"
#include "content/sections.h"
#include "viewer/article_table.h"
#include "viewer/keys.h"
#include "viewer/menu_engine.h"
#include "viewer/pager.h"

namespace viewer {

namespace {

struct SectionSettings {
    const ArticleSection& section;
    const console::ScreenPicture& picture;
    MenuKeys keys;
    std::string_view title;
};

// Esc needs nothing of its own: the loop ends on it.
constexpr MenuMove kSectionMoves[] = {{kScanUp, MoveUp}, {kScanDown, MoveDown}};

const SectionSettings kReviewsSettings = {
    SectionOf(ArticleKind::GameReview),
    content::GameReviewsMenuPicture,
    {kSectionMoves, OpenReviewArticle, nullptr},
    kReviewsTitle,
};
const SectionSettings kNewsSettings = {
    SectionOf(ArticleKind::NewsArticle),
    content::NewsMenuPicture,
    {kSectionMoves, OpenNewsArticle, nullptr},
    kNewsTitle,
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
    const content::SectionRows& rows = settings.section.rows;
    SetMenuValues(state, rows.labels, rows.firstRow, rows.firstRow);
    ContentKind = settings.section.kind;
    // The pictures' words are the labels themselves; the rest is the artwork.
    const MenuWords words = {settings.title, rows.labels, 0, 0};
    do {
        // A scan code of 27 ends the menu like Esc.
        RunMenuPass(state, settings.picture, settings.keys, words);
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
