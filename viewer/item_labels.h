// The shape of the shared label table (ItemLabels, in viewer_state.h) and its two operations.
#pragma once

#include <cstdint>
#include <string_view>

namespace viewer {

constexpr int kItemLabelCount = 294;
constexpr int kItemLabelMax = 20;

// Entries numbered from 1; each keeps at most kItemLabelMax characters, in place.
struct ItemLabelTable {
    char text[kItemLabelCount][kItemLabelMax];
    uint8_t length[kItemLabelCount];
};

// Stores the first kItemLabelMax characters of label as entry index; an index outside
// 1..kItemLabelCount is ignored.
void StoreLabel(int index, std::string_view label);
// Entry index, or an empty label outside 1..kItemLabelCount.
std::string_view LabelAt(int index);

}  // namespace viewer
