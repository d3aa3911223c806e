// Names the folder a caller's application is kept in.
#include "siteapp/call_folder.h"

#include <cstdio>

namespace siteapp {
namespace {

constexpr int kLeadLetters = 25;  // a to y lead a level's letters; z marks the next level
constexpr int kLetters = 26;

void Put(CallFolderText& folder, char character) {
    folder.text[folder.length++] = character;
}

}  // namespace

CallFolderText FormCallFolderName(const std::tm& utc, int64_t number) {
    CallFolderText folder{};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d%02d", utc.tm_year % 100,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    for (int i = 0; i < kCallFolderStampLength && stamp[i] != '\0'; ++i)
        Put(folder, stamp[i]);
    if (number > 0 && number < kCallsInOneSecond) {
        // Level L holds 25 * 26^(L-1) numbers: L-1 z's, a lead letter, L-1 letters in base 26.
        int64_t rest = number - 1, levelSize = kLeadLetters;
        int level = 1;
        while (rest >= levelSize) {
            rest -= levelSize;
            levelSize *= kLetters;
            ++level;
        }
        for (int z = 1; z < level; ++z)
            Put(folder, 'z');
        char digits[kCallFolderLevels];
        for (int d = level - 1; d > 0; --d, rest /= kLetters)
            digits[d] = static_cast<char>('a' + rest % kLetters);
        digits[0] = static_cast<char>('a' + rest);
        for (int d = 0; d < level; ++d)
            Put(folder, digits[d]);
    }
    folder.text[folder.length] = '\0';
    return folder;
}

}  // namespace siteapp
