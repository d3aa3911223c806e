// Ties every section-menu entry to its label and its article in the ArticleStore, row for row
// as content's section rows give them. The checks below refuse, at build time, an issue whose
// articles the pager could not show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "content/article_store.h"
#include "content/sections.h"
#include "viewer/item_labels.h"
#include "viewer/pager_text_area.h"

namespace viewer {

// The section an article belongs to, which is also the kind of article the pager shows.
enum class ArticleKind : uint8_t { GameReview = 0, NewsArticle = 1 };

struct ArticleSection {
    ArticleKind kind;
    content::SectionRows rows;
};

// In ArticleKind order, so that SectionOf is an index.
inline constexpr ArticleSection kArticleSections[] = {
    {ArticleKind::GameReview, content::kReviewRows},
    {ArticleKind::NewsArticle, content::kNewsRows},
};

constexpr const ArticleSection& SectionOf(ArticleKind kind) {
    return kArticleSections[static_cast<int>(kind)];
}

struct ArticleRow {
    ArticleKind section;
    int16_t entryNumber;  // the entry's screen row in its section menu
    std::string_view label;
    int16_t articleNumber;  // row of the ArticleStore's table, from 1
};

constexpr int CountSectionEntries() {
    int count = 0;
    for (const ArticleSection& section : kArticleSections)
        count += static_cast<int>(section.rows.labels.size());
    return count;
}
constexpr int kArticleTableRows = CountSectionEntries();

constexpr std::array<ArticleRow, kArticleTableRows> BuildArticleTable() {
    std::array<ArticleRow, kArticleTableRows> table{};
    int i = 0;
    for (const ArticleSection& section : kArticleSections) {
        const content::SectionRows& rows = section.rows;
        for (int k = 0; k < static_cast<int>(rows.labels.size()); ++k) {
            table[i++] = {section.kind, static_cast<int16_t>(rows.firstRow + k), rows.labels[k],
                          static_cast<int16_t>(rows.firstArticle + k)};
        }
    }
    return table;
}
inline constexpr std::array<ArticleRow, kArticleTableRows> ArticleTable = BuildArticleTable();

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

// ViewBuffer holds the longest article.
constexpr int kViewBufferSize = content::LongestArticleLength();
static_assert(content::kLineLength == console::kColumns, "articles are laid out for the row");

namespace article_table_checks {

constexpr bool SectionsInKindOrder() {
    for (int i = 0; i < static_cast<int>(std::size(kArticleSections)); ++i) {
        if (static_cast<int>(kArticleSections[i].kind) != i) return false;
    }
    return true;
}
static_assert(SectionsInKindOrder());

constexpr bool EveryArticleFits() {
    for (const ArticleRow& row : ArticleTable) {
        if (row.articleNumber < 1 || row.articleNumber > content::kArticleCount) return false;
        const content::ArticleEntry& entry = ArticleEntryOf(row);
        if (entry.length % content::kLineLength != 0) return false;
        if (entry.length < kPageCharacters) return false;
        if (entry.firstPosition < 1) return false;
        if (entry.firstPosition - 1 + entry.length > content::kArticleStoreLength) return false;
        if (std::ssize(row.label) > kItemLabelMax) return false;
    }
    return true;
}
static_assert(EveryArticleFits(), "an article the pager cannot show");

// Every entry a section menu offers finds its own row, none another section's.
constexpr bool EveryEntryFindsItsRow() {
    for (const ArticleSection& section : kArticleSections) {
        for (int entry = section.rows.firstRow; entry <= content::LastRowOf(section.rows);
             ++entry) {
            const int i = FindArticleIndex(section.kind, entry);
            if (i < 0 || ArticleTable[i].articleNumber !=
                             section.rows.firstArticle + entry - section.rows.firstRow) {
                return false;
            }
        }
    }
    return true;
}
static_assert(EveryEntryFindsItsRow());

}  // namespace article_table_checks

}  // namespace viewer
