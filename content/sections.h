// The two section menus' entries: the label on each row and the article it opens. The viewer's
// article table and the menu pictures' checks are both built from these rows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "content/article_store.h"
#include "content/labels.h"

namespace content {

// Entry k (from 0) stands on screen row firstRow + k and opens ArticleNumber firstArticle + k.
struct SectionRows {
    std::span<const std::string_view> labels;
    int16_t firstRow;
    int16_t firstArticle;
};

constexpr int16_t LastRowOf(const SectionRows& rows) {
    return static_cast<int16_t>(rows.firstRow + std::ssize(rows.labels) - 1);
}

constexpr int16_t LastArticleOf(const SectionRows& rows) {
    return static_cast<int16_t>(rows.firstArticle + std::ssize(rows.labels) - 1);
}

// Game Reviews from row 16, News/Releases from row 17; the articles in menu order, the reviews
// first.
inline constexpr SectionRows kReviewRows = {kReviewLabels, 16, 1};
inline constexpr SectionRows kNewsRows = {kNewsLabels, 17, LastArticleOf(kReviewRows) + 1};

static_assert(LastArticleOf(kNewsRows) == kArticleCount, "every article is one section entry");

}  // namespace content
