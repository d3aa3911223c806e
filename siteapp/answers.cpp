// Cuts the file-name prefix from the board's name.
#include "siteapp/answers.h"

namespace siteapp {

PrefixText CutFilePrefix(const AnswerText& boardName) {
    PrefixText prefix{};
    prefix.length = boardName.length < kPrefixMax ? boardName.length : kPrefixMax;
    for (int i = 0; i < prefix.length; ++i)
        prefix.text[i] = boardName.text[i];
    return prefix;
}

}  // namespace siteapp
