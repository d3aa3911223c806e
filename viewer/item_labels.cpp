// The shared label table: fixed storage, a longer label is cut, never spilled.
#include "viewer/item_labels.h"

#include <algorithm>
#include <cstring>

#include "viewer/viewer_state.h"

namespace viewer {

namespace {

bool InTable(int index) {
    return index >= 1 && index <= kItemLabelCount;
}

}  // namespace

void StoreLabel(int index, std::string_view label) {
    if (!InTable(index)) return;
    const size_t length = std::min(label.size(), static_cast<size_t>(kItemLabelMax));
    std::memcpy(ItemLabels.text[index - 1], label.data(), length);
    ItemLabels.length[index - 1] = static_cast<uint8_t>(length);
}

std::string_view LabelAt(int index) {
    if (!InTable(index)) return {};
    return {ItemLabels.text[index - 1], ItemLabels.length[index - 1]};
}

}  // namespace viewer
