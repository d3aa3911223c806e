// Ties every section-menu entry to its label and its article in the ArticleStore. The checks
// below refuse, at build time, an issue whose articles the pager could not show.
#pragma once

#include <cstdint>
#include <string_view>

#include "content/article_store.h"
#include "content/labels.h"

namespace viewer {

enum class Section : uint8_t { GameReviews, NewsReleases };

struct ArticleRow {
    Section section;
    int16_t entryNumber;  // the entry's screen row in its section menu
    std::string_view label;
    int16_t articleNumber;  // row of the ArticleStore's table, from 1
};

constexpr int kArticleTableRows = 13;
inline constexpr ArticleRow ArticleTable[kArticleTableRows] = {
    {Section::GameReviews, 16, content::kReviewLabels[0], 1},
    {Section::GameReviews, 17, content::kReviewLabels[1], 2},
    {Section::GameReviews, 18, content::kReviewLabels[2], 3},
    {Section::GameReviews, 19, content::kReviewLabels[3], 4},
    {Section::GameReviews, 20, content::kReviewLabels[4], 5},
    {Section::GameReviews, 21, content::kReviewLabels[5], 6},
    {Section::GameReviews, 22, content::kReviewLabels[6], 7},
    {Section::GameReviews, 23, content::kReviewLabels[7], 8},
    {Section::GameReviews, 24, content::kReviewLabels[8], 9},
    {Section::NewsReleases, 17, content::kNewsLabels[0], 10},
    {Section::NewsReleases, 18, content::kNewsLabels[1], 11},
    {Section::NewsReleases, 19, content::kNewsLabels[2], 12},
    {Section::NewsReleases, 20, content::kNewsLabels[3], 13},
};

// Place in ArticleTable of entryNumber's row in section's part of it, or -1.
constexpr int FindArticleIndex(Section section, int entryNumber) {
    for (int i = 0; i < kArticleTableRows; ++i) {
        const ArticleRow& row = ArticleTable[i];
        if (row.section == section && row.entryNumber == entryNumber) return i;
    }
    return -1;
}

// The row of entryNumber in section's part of the table, or nullptr.
constexpr const ArticleRow* FindArticle(Section section, int entryNumber) {
    const int i = FindArticleIndex(section, entryNumber);
    return i < 0 ? nullptr : &ArticleTable[i];
}

constexpr const content::ArticleEntry& ArticleEntryOf(const ArticleRow& row) {
    return content::kArticleEntries[row.articleNumber - 1];
}

// The pager shows 15 lines of 80 characters and ViewBuffer holds 38.
constexpr int kPageLines = 15;
constexpr int kPageCharacters = kPageLines * content::kLineLength;
constexpr int kViewBufferSize = 3040;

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

constexpr bool EveryEntryHasARow(Section section, int firstRow, int lastRow) {
    for (int entry = firstRow; entry <= lastRow; ++entry) {
        if (FindArticleIndex(section, entry) < 0) return false;
    }
    return true;
}
static_assert(EveryEntryHasARow(Section::GameReviews, 16, 24));
static_assert(EveryEntryHasARow(Section::NewsReleases, 17, 20));

}  // namespace article_table_checks

}  // namespace viewer
