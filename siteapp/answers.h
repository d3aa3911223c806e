// The answers typed into the form and the file-name prefix cut from the first of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "siteapp/form_fields.h"

namespace siteapp {

// An answer may hold 255 characters; the console's line input gives at most 126 of them.
constexpr int kAnswerMax = 255;
constexpr int kPrefixMax = 3;

struct AnswerText {
    uint8_t length;
    char text[kAnswerMax];
};

// Answer n at index n - 1.
using AnswerList = AnswerText[kAnswerCount];

// The first three characters of the board's name (or all of a shorter one), case and spaces kept.
struct PrefixText {
    uint8_t length;
    char text[kPrefixMax];
};

PrefixText CutFilePrefix(const AnswerText& boardName);

inline std::string_view View(const AnswerText& answer) {
    return {answer.text, answer.length};
}
inline std::string_view View(const PrefixText& prefix) {
    return {prefix.text, prefix.length};
}

}  // namespace siteapp
