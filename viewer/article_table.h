// Ties every section-menu entry to its label and its article in the ArticleStore. The checks
// below refuse, at build time, an issue whose articles the pager could not show.
#pragma once

#include <cstdint>
#include <string_view>

#include "content/article_store.h"
#include "content/labels.h"
#include "viewer/pager_text_area.h"

namespace viewer {

// The section an article belongs to, which is also the kind of article the pager shows.
enum class ArticleKind : uint8_t { GameReview = 0, NewsArticle = 1 };

struct ArticleRow {
    ArticleKind section;
    int16_t entryNumber;  // the entry's screen row in its section menu
    std::string_view label;
    int16_t articleNumber;  // row of the ArticleStore's table, from 1
};

constexpr int kArticleTableRows = 13;
inline constexpr ArticleRow ArticleTable[kArticleTableRows] = {
    {ArticleKind::GameReview, 16, content::kReviewLabels[0], 1},
    {ArticleKind::GameReview, 17, content::kReviewLabels[1], 2},
    {ArticleKind::GameReview, 18, content::kReviewLabels[2], 3},
    {ArticleKind::GameReview, 19, content::kReviewLabels[3], 4},
    {ArticleKind::GameReview, 20, content::kReviewLabels[4], 5},
    {ArticleKind::GameReview, 21, content::kReviewLabels[5], 6},
    {ArticleKind::GameReview, 22, content::kReviewLabels[6], 7},
    {ArticleKind::GameReview, 23, content::kReviewLabels[7], 8},
    {ArticleKind::GameReview, 24, content::kReviewLabels[8], 9},
    {ArticleKind::NewsArticle, 17, content::kNewsLabels[0], 10},
    {ArticleKind::NewsArticle, 18, content::kNewsLabels[1], 11},
    {ArticleKind::NewsArticle, 19, content::kNewsLabels[2], 12},
    {ArticleKind::NewsArticle, 20, content::kNewsLabels[3], 13},
};

// Place in ArticleTable of entryNumber's row in section's part of it, or -1. An index rather
// than a pointer, as the build-time checks below need it: the sanitizer builds cannot compare
// a pointer into the table with nullptr in a constant expression.
constexpr int FindArticleIndex(ArticleKind section, int entryNumber) {
    for (int i = 0; i < kArticleTableRows; ++i) {
        const ArticleRow& row = ArticleTable[i];
        if (row.section == section && row.entryNumber == entryNumber) return i;
    }
    return -1;
}

// The row of entryNumber in section's part of the table, or nullptr.
constexpr const ArticleRow* FindArticle(ArticleKind section, int entryNumber) {
    const int i = FindArticleIndex(section, entryNumber);
    return i < 0 ? nullptr : &ArticleTable[i];
}

constexpr const content::ArticleEntry& ArticleEntryOf(const ArticleRow& row) {
    return content::kArticleEntries[row.articleNumber - 1];
}

// ViewBuffer holds the longest article, 38 lines.
constexpr int kViewBufferSize = 3040;
static_assert(content::kLineLength == console::kColumns, "articles are laid out for the row");

namespace article_table_checks {

constexpr bool EveryArticleFits() {
    for (const ArticleRow& row : ArticleTable) {
        if (row.articleNumber < 1 || row.articleNumber > content::kArticleCount) return false;
        const content::ArticleEntry& entry = ArticleEntryOf(row);
        if (entry.length % content::kLineLength != 0) return false;
        if (entry.length < kPageCharacters || entry.length > kViewBufferSize) return false;
        if (entry.firstPosition < 1) return false;
        if (entry.firstPosition - 1 + entry.length > content::kArticleStoreLength) return false;
        if (row.label.size() > 20) return false;
    }
    return true;
}
static_assert(EveryArticleFits(), "an article the pager cannot show");

constexpr bool EveryEntryHasARow(ArticleKind section, int firstRow, int lastRow) {
    for (int entry = firstRow; entry <= lastRow; ++entry) {
        if (FindArticleIndex(section, entry) < 0) return false;
    }
    return true;
}
static_assert(EveryEntryHasARow(ArticleKind::GameReview, 16, 24));
static_assert(EveryEntryHasARow(ArticleKind::NewsArticle, 17, 20));

}  // namespace article_table_checks

}  // namespace viewer
