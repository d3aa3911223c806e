// The thirteen articles, back to back in one block of 80-character lines, built from
// content/articles/ into constant data.
#pragma once

#include <cstdint>

namespace content {

constexpr int kArticleCount = 13;
constexpr int kArticleStoreLength = 28640;
constexpr int kLineLength = 80;

// Positions are 1-based as the store table gives them: ArticleStore[p - 1] is position p.
extern const char ArticleStore[kArticleStoreLength];

struct ArticleEntry {
    int16_t firstPosition;
    int16_t length;
};

// Row n - 1 is ArticleNumber n: reviews 1-9 in Game Reviews menu order, news 10-13.
inline constexpr ArticleEntry kArticleEntries[kArticleCount] = {
    {1, 2880},     {2881, 1760},  {4641, 2320},  {6961, 1600},  {8561, 1280},
    {9841, 2640},  {12481, 3040}, {15521, 2160}, {17681, 2000}, {19681, 2240},
    {21921, 2320}, {24241, 2400}, {26641, 2000},
};

}  // namespace content
