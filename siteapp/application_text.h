// An application file read back: the date line and the 23 answers, in the code page 437 bytes
// they were typed in. For --show and --list, which read what the form wrote.
#pragma once

#include <string_view>

#include "siteapp/form_fields.h"

namespace siteapp {

// The form writes at most 10 + 23 * 128 bytes; anything much larger is no application.
constexpr int kApplicationFileMax = 8192;

struct ApplicationText {
    std::string_view date;
    std::string_view answers[kAnswerCount];  // answer n at n - 1
};

// Lines end in CR LF as the form writes them (LF alone too, for a file copied through a tool
// that changed them). Returns 0, or the number of the first line that is not what the form
// writes: a date line of digits and slashes, then 23 answers, then nothing.
int ReadApplicationText(std::string_view text, ApplicationText& application);

}  // namespace siteapp
