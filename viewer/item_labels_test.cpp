// The shared label table: numbered from 1, cut at 20 characters, nothing outside it touched.
#include <gtest/gtest.h>

#include <string>

#include "viewer/viewer_state.h"

namespace {

TEST(ItemLabels, StoreAndRead) {
    struct Case {
        int index;
        std::string label, stored;
    };
    // The table's two ends, lengths of 20, 21 and 300 on either side of the cut, an empty label,
    // and one with a zero byte inside, which survives because the length is stored apart from the
    // text.
    const Case cases[] = {
        {1, "first", "first"},
        {294, "last", "last"},
        {16, "exactly twenty chars", "exactly twenty chars"},
        {17, "twenty-one characters", "twenty-one character"},
        {18, std::string(300, 'x'), std::string(20, 'x')},
        {19, "", ""},
        {20, std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        viewer::StoreLabel(c.index, c.label);
        EXPECT_EQ(viewer::LabelAt(c.index), c.stored) << c.index;
    }
}

TEST(ItemLabels, IndicesOutsideTheTableAreIgnored) {
    viewer::StoreLabel(1, "one");
    viewer::StoreLabel(294, "last");
    // 0 and 295 are the nearest indices outside; the neighbours 1 and 294 were filled first so
    // that a stray write would show in them.
    for (int index : {0, -1, 295, 30000}) {
        viewer::StoreLabel(index, "stray");
        EXPECT_EQ(viewer::LabelAt(index), "");
    }
    EXPECT_EQ(viewer::LabelAt(1), "one");
    EXPECT_EQ(viewer::LabelAt(294), "last");
}

// A shorter label replaces a longer one whole.
TEST(ItemLabels, ShorterLabelReplacesLonger) {
    // 14 characters, then 9: the old last five stay in the storage, and only the new length hides
    // them.
    viewer::StoreLabel(5, " \xC4Introduction");
    viewer::StoreLabel(5, "Treehouse");
    EXPECT_EQ(viewer::LabelAt(5), "Treehouse");
}

}  // namespace
