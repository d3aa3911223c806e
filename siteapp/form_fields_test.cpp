// The field table against the picture it is typed over: every answer starts on a blank cell with
// its room of blanks up to a frame line, and the date has its ten blanks in the title bar.
#include "siteapp/form_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "content/form_picture.h"
#include "siteapp/application_form.h"

namespace siteapp_test {
namespace {

constexpr uint8_t kVerticalLine = 0xB3;  // │
constexpr uint8_t kSpace = 0x20;

bool IsVerticalFrameLine(uint8_t character) {
    return character == kVerticalLine || character == 0xC3 || character == 0xB4;  // │ ├ ┤
}

uint8_t PictureCharAt(int column, int row) {
    return siteapp::ApplicationFormPicture.bytes[console::CellIndex(column, row) * 2];
}

TEST(FormFieldsTest, EachAnswerHasItsRoomOfBlanksUpToAFrameLine) {
    for (const siteapp::FormField& field : siteapp::FormFieldTable) {
        for (int column = field.column; column < field.column + field.room; ++column) {
            EXPECT_EQ(PictureCharAt(column, field.row), kSpace)
                << "answer " << int(field.answer) << " column " << column;
        }
        EXPECT_TRUE(IsVerticalFrameLine(PictureCharAt(field.column + field.room, field.row)))
            << "answer " << int(field.answer);
    }
}

// The picture's words from the frame line left of column up to the next frame line or to
// column (exclusive), trimmed.
std::string PictureWords(int column, int row, int before) {
    int from = column - 1;
    while (from > 1 && !IsVerticalFrameLine(PictureCharAt(from, row)))
        --from;
    std::string words;
    for (int c = from + 1; c < before && !IsVerticalFrameLine(PictureCharAt(c, row)); ++c)
        words += static_cast<char>(PictureCharAt(c, row));
    while (!words.empty() && words.back() == ' ')
        words.pop_back();
    return words;
}

// A question is heard by its label, which a long answer may have covered: the label is the
// picture's words beside the field, or for a list's line the list's heading above it.
TEST(FormFieldsTest, EachLabelIsThePicturesWordsForItsField) {
    int groupRow = 0;
    for (int index = 0; index < siteapp::kAnswerCount; ++index) {
        const siteapp::FormField& field = siteapp::FormFieldTable[index];
        if (siteapp::BeginsFieldGroup(index)) groupRow = field.row;
        const std::string beside = PictureWords(field.column, field.row, field.column);
        const std::string label(field.label);
        if (beside.find_first_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos) {
            EXPECT_EQ(label, beside) << "answer " << int(field.answer);
            continue;
        }
        // The heading's words before its colon, then the line: "1." as the picture numbers it,
        // a dotted line by its place.
        const std::string heading = PictureWords(field.column, groupRow - 1, console::kColumns);
        const std::string name = heading.substr(0, heading.find(':'));
        EXPECT_EQ(label.substr(0, name.size()), name) << "answer " << int(field.answer);
        const std::string line =
            beside == "." ? "line " + std::to_string(field.row - groupRow + 1) : beside;
        EXPECT_TRUE(label.ends_with(" " + line)) << label << " for " << line;
    }
}

TEST(FormFieldsTest, TheLongestDateFitsTheTitleBarsBlanks) {
    for (int column = siteapp::kDateColumn; column < siteapp::kDateColumn + 10; ++column) {
        EXPECT_EQ(PictureCharAt(column, siteapp::kDateRow), kSpace) << "column " << column;
    }
    EXPECT_EQ(PictureCharAt(console::kColumns, siteapp::kDateRow), kVerticalLine);
}

}  // namespace
}  // namespace siteapp_test
