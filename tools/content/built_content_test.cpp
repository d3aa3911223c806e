// The built content as the programs get it: stored forms, store table, and every content rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/article_store.h"
#include "content/form_picture.h"
#include "content/issue_pictures.h"
#include "tools/content/article_source.h"
#include "tools/content/picture_rules.h"

namespace {

// Compares a record's first six bytes with the expected header and checks that the cells start
// right behind it. SCOPED_TRACE adds the picture's name to a failure, since every call fails on
// the same lines.
void ExpectStoredForm(const content::PictureRecord& record, const std::string& name) {
    SCOPED_TRACE(name);
    // 6 header bytes and 4000 cell bytes leave no room for padding, so a layout change stops the
    // build here.
    static_assert(sizeof(content::PictureRecord) == 4006);
    const uint8_t header[6] = {80, 0, 25, 0, 0xA0, 0x0F};  // 80, 25, 4000 little-endian
    EXPECT_EQ(std::memcmp(record.header, header, sizeof header), 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&record.picture) -
                  reinterpret_cast<const uint8_t*>(&record),
              6);
}

TEST(BuiltContent, EveryPictureRecordHasTheStoredHeader) {
    for (int i = 0; i < content::kPictureCount; ++i) {
        ExpectStoredForm(content::PictureCatalogue[i],
                         std::string(content_tool::kCatalogueNames[i]));
    }
    // The form's record is not in the catalogue, so the loop above does not reach it.
    ExpectStoredForm(siteapp::ApplicationFormRecord, "ApplicationFormPicture");
}

// Compares addresses, not bytes: a name bound to an identical copy of its picture would fail.
TEST(BuiltContent, NamedPicturesAreTheirCataloguePlaces) {
    EXPECT_EQ(&content::MainMenuPicture, &content::PictureCatalogue[0].picture);
    EXPECT_EQ(&content::NewsFramePicture, &content::PictureCatalogue[14].picture);
    for (int k = 1; k <= content::kReviewFrameCount; ++k) {
        // Review frames are numbered from 1 and start at index 3, so frame 1 is
        // PictureCatalogue[3].
        EXPECT_EQ(&content::ReviewFramePicture(k), &content::PictureCatalogue[2 + k].picture);
    }
    EXPECT_EQ(&siteapp::ApplicationFormPicture, &siteapp::ApplicationFormRecord.picture);
}

TEST(BuiltContent, StoreTableCoversTheStoreBackToBack) {
    // Store positions count from 1. `next` is where the coming entry must start, so a gap or an
    // overlap fails at the entry after it; a first article of 1280 characters would put the second
    // at 1281.
    int next = 1;
    for (const content::ArticleEntry& entry : content::kArticleEntries) {
        EXPECT_EQ(entry.firstPosition, next);
        EXPECT_EQ(entry.length % content::kLineLength, 0);
        EXPECT_GE(entry.length, 1280);
        EXPECT_LE(entry.length, 3040);
        next += entry.length;
    }
    // `next` ends one past the last character, hence the 1 taken off.
    EXPECT_EQ(next - 1, content::kArticleStoreLength);
    EXPECT_EQ(content::kArticleStoreLength, 28640);
}

TEST(BuiltContent, EveryPictureKeepsItsRules) {
    for (int i = 0; i < content::kPictureCount; ++i) {
        const std::string_view name = content_tool::kCatalogueNames[i];
        // Each fault is a failure of its own that does not stop the test, so one run lists them
        // all.
        for (const content_tool::CellFault& fault :
             content_tool::CheckPictureCells(name, content::PictureCatalogue[i].picture)) {
            ADD_FAILURE() << name << ": " << fault.what;
        }
    }
    for (const content_tool::CellFault& fault : content_tool::CheckPictureCells(
             content_tool::kFormPictureName, siteapp::ApplicationFormPicture)) {
        ADD_FAILURE() << "ApplicationFormPicture: " << fault.what;
    }
}

TEST(BuiltContent, EveryArticleKeepsItsRules) {
    for (int number = 1; number <= content::kArticleCount; ++number) {
        const content::ArticleEntry& entry = content::kArticleEntries[number - 1];
        std::vector<std::string> lines;
        for (int at = 0; at < entry.length; at += content::kLineLength) {
            // The 1-based position becomes an offset by taking off 1. The length is given because
            // lines follow one another in the store.
            lines.emplace_back(content::ArticleStore + entry.firstPosition - 1 + at,
                               content::kLineLength);
        }
        for (const content_tool::LineFault& fault :
             content_tool::CheckArticleLines(number, lines)) {
            ADD_FAILURE() << "article " << number << " line " << fault.line << " column "
                          << fault.column << ": " << fault.what;
        }
    }
}

// The pager's margins: whatever the frame, columns 1-3 and 78-80 of rows 8-22 are spaces on
// black, and the article lines keep those columns blank too.
TEST(BuiltContent, TextAreaMarginsAreBlankOnBlack) {
    // Indices count from 0, so this passes over the first three pictures; failure messages print i
    // + 1, the 1-based place.
    for (int i = 3; i < content::kPictureCount; ++i) {
        if (i == 12 || i == 13) continue;  // introduction and credits have no text area
        const console::ScreenPicture& picture = content::PictureCatalogue[i].picture;
        for (int row = 8; row <= 22; ++row) {
            for (int column : {1, 2, 3, 78, 79, 80}) {
                // Two bytes a cell, glyph first: column 78 of row 8 is (7 * 80 + 77) * 2 = 1274,
                // its attribute 1275.
                const int cell = ((row - 1) * 80 + column - 1) * 2;
                EXPECT_EQ(picture.bytes[cell], 0x20) << i + 1 << " " << column << "," << row;
                // 0x70 keeps the three background bits; the foreground may be anything, as a space
                // does not show it.
                EXPECT_EQ(picture.bytes[cell + 1] & 0x70, 0)
                    << i + 1 << " " << column << "," << row;
            }
        }
    }
}

}  // namespace
