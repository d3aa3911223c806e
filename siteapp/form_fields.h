// Where each of the 23 answers is typed, in the order asked, and the colour of its group.
#pragma once

#include <cstdint>
#include <string_view>

namespace siteapp {

constexpr int kAnswerCount = 23;

// Consecutive answers of one colour; the colour is set once, when the group begins.
enum class FieldGroup : uint8_t { Board, Standing, SysOps, OtherBoards, Notes };

constexpr uint8_t kFieldGroupColour[] = {
    11,  // Board: light cyan
    9,   // Standing (Home/HQ/Dist. Site/Member): light blue
    13,  // SysOps: light magenta
    12,  // OtherBoards (Boards on:): light red
    14,  // Notes: yellow
};

struct FormField {
    uint8_t answer;    // 1-23, the order asked
    uint8_t fileLine;  // line of the application file that holds it
    uint8_t column;    // screen place of the answer's first character
    uint8_t row;
    FieldGroup group;
    uint8_t room;  // blank cells up to the next frame line; typing is not held to it
    // The question as a reader hears it: the label beside the field, or a list's heading with
    // the line's place, which a long answer may have covered on the screen.
    std::string_view label;
};

constexpr FormField FormFieldTable[kAnswerCount] = {
    {1, 2, 18, 4, FieldGroup::Board, 26, "Board's Name:"},
    {2, 3, 18, 5, FieldGroup::Board, 26, "Real Name/Age:"},
    {3, 4, 18, 6, FieldGroup::Board, 26, "Board #:"},
    {4, 5, 18, 7, FieldGroup::Board, 26, "Address:"},
    {5, 6, 18, 8, FieldGroup::Board, 26, "City, ST/Cntry:"},
    {6, 7, 18, 9, FieldGroup::Board, 26, "Modem speed:"},
    {7, 8, 18, 10, FieldGroup::Board, 26, "Computer/HD:"},
    {8, 9, 18, 11, FieldGroup::Board, 26, "How fast warez:"},
    {9, 10, 18, 12, FieldGroup::Board, 26, "Board's Year:"},
    {10, 11, 47, 5, FieldGroup::Standing, 33, "Home/HQ/Dist. Site/Member: 1."},
    {11, 12, 47, 6, FieldGroup::Standing, 33, "Home/HQ/Dist. Site/Member: 2."},
    {12, 13, 47, 7, FieldGroup::Standing, 33, "Home/HQ/Dist. Site/Member: 3."},
    {13, 14, 47, 10, FieldGroup::SysOps, 33, "SysOp(s)/Co-SysOp(s): 1."},
    {14, 15, 47, 11, FieldGroup::SysOps, 33, "SysOp(s)/Co-SysOp(s): 2."},
    {15, 16, 47, 12, FieldGroup::SysOps, 33, "SysOp(s)/Co-SysOp(s): 3."},
    {16, 17, 4, 15, FieldGroup::OtherBoards, 76, "Boards on: (Name/#/NUP/SysOp) 1."},
    {17, 18, 4, 16, FieldGroup::OtherBoards, 76, "Boards on: (Name/#/NUP/SysOp) 2."},
    {18, 19, 4, 17, FieldGroup::OtherBoards, 76, "Boards on: (Name/#/NUP/SysOp) 3."},
    {19, 20, 3, 20, FieldGroup::Notes, 77,
     "Notes to Grey Falcon: (Include reputations, Networks, etc..) line 1"},
    {20, 21, 3, 21, FieldGroup::Notes, 77, "Notes to Grey Falcon, line 2"},
    {21, 22, 3, 22, FieldGroup::Notes, 77, "Notes to Grey Falcon, line 3"},
    {22, 23, 3, 23, FieldGroup::Notes, 77, "Notes to Grey Falcon, line 4"},
    {23, 24, 3, 24, FieldGroup::Notes, 77, "Notes to Grey Falcon, line 5"},
};

constexpr bool AnswersInOrder() {
    for (int index = 0; index < kAnswerCount; ++index) {
        const FormField& field = FormFieldTable[index];
        if (field.answer != index + 1 || field.fileLine != index + 2) return false;
    }
    return true;
}
static_assert(AnswersInOrder(), "answers are asked and filed in their numbers' order");

constexpr uint8_t FieldColour(const FormField& field) {
    return kFieldGroupColour[static_cast<int>(field.group)];
}

constexpr bool BeginsFieldGroup(int index) {
    return index == 0 || FormFieldTable[index].group != FormFieldTable[index - 1].group;
}

}  // namespace siteapp
