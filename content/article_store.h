// The thirteen articles, back to back in one block of 80-character lines, built from
// content/articles/ into constant data.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <limits>

namespace content {

constexpr int kLineLength = 80;

// The one hand-kept fact about the store: each article's line count, ArticleNumber order
// (reviews 1-9 in Game Reviews menu order, news 10-13). The content tool holds every source to
// its count; positions, lengths and the store's size follow from them.
inline constexpr int16_t kArticleLines[] = {36, 22, 29, 20, 16, 33, 38, 27, 25, 28, 29, 30, 25};
constexpr int kArticleCount = static_cast<int>(std::size(kArticleLines));

struct ArticleEntry {
    int16_t firstPosition;
    int16_t length;
};

constexpr int SumOfArticleLengths() {
    int sum = 0;
    for (int lines : kArticleLines)
        sum += lines * kLineLength;
    return sum;
}
constexpr int kArticleStoreLength = SumOfArticleLengths();
static_assert(kArticleStoreLength <= std::numeric_limits<int16_t>::max(),
              "store positions are 16-bit");

constexpr std::array<ArticleEntry, kArticleCount> PlaceArticlesBackToBack() {
    std::array<ArticleEntry, kArticleCount> entries{};
    int next = 1;
    for (int i = 0; i < kArticleCount; ++i) {
        const int length = kArticleLines[i] * kLineLength;
        entries[i] = {static_cast<int16_t>(next), static_cast<int16_t>(length)};
        next += length;
    }
    return entries;
}

// Row n - 1 is ArticleNumber n.
inline constexpr std::array<ArticleEntry, kArticleCount> kArticleEntries =
    PlaceArticlesBackToBack();

constexpr int LongestArticleLength() {
    int longest = 0;
    for (const ArticleEntry& entry : kArticleEntries) {
        if (entry.length > longest) longest = entry.length;
    }
    return longest;
}

// Positions are 1-based as the store table gives them: ArticleStore[p - 1] is position p.
extern const char ArticleStore[kArticleStoreLength];

}  // namespace content
