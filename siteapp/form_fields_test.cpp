// The field table against the picture it is typed over: every answer starts on a blank cell with
// its room of blanks up to a frame line, and the date has its ten blanks in the title bar.
#include "siteapp/form_fields.h"

#include <gtest/gtest.h>

#include "siteapp/application_form.h"
#include "siteapp/form_picture.h"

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

TEST(FormFieldsTest, TheLongestDateFitsTheTitleBarsBlanks) {
    for (int column = siteapp::kDateColumn; column < siteapp::kDateColumn + 10; ++column) {
        EXPECT_EQ(PictureCharAt(column, siteapp::kDateRow), kSpace) << "column " << column;
    }
    EXPECT_EQ(PictureCharAt(console::kColumns, siteapp::kDateRow), kVerticalLine);
}

}  // namespace
}  // namespace siteapp_test
