// The folder a caller's application is kept in. A program serving callers (a telnet port, a
// board's door) keeps every call's file, under the form's own name, in a folder of its own under
// the current directory, so that two callers of one prefix never replace each other's.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace siteapp {

// "YYMMDD-HHMMSS", the second the file was kept in UTC, so that the folders sort by time, and a
// letter suffix that numbers the calls kept in that second: none for the first, then "a" ... "y",
// then "zaa" ... "zyz", then "zzaaa" ...: each level's leading z's sort it after the level
// before, and its first letter never is z. Six levels give over 300 million names a second in
// at most 11 letters, more than a folder can hold, so the names of a second cannot all be taken
// beforehand; and the closing line naming the file still fits the screen's 79 columns.
constexpr int kCallFolderStampLength = 13;
constexpr int kCallFolderLevels = 6;
constexpr int kCallFolderSuffixMax = 2 * kCallFolderLevels - 1;
constexpr int kCallFolderMax = kCallFolderStampLength + kCallFolderSuffixMax;

constexpr int64_t CallsInOneSecond() {
    int64_t calls = 1, levelSize = 25;
    for (int level = 1; level <= kCallFolderLevels; ++level, levelSize *= 26)
        calls += levelSize;
    return calls;
}
constexpr int64_t kCallsInOneSecond = CallsInOneSecond();

struct CallFolderText {
    uint8_t length;                 // 0: no folder (a local run)
    char text[kCallFolderMax + 1];  // NUL-terminated for the host's calls
};

// The folder's name for call number 0, 1, ... (below kCallsInOneSecond) of that second.
CallFolderText FormCallFolderName(const std::tm& utc, int64_t number);

inline std::string_view View(const CallFolderText& folder) {
    return {folder.text, folder.length};
}

}  // namespace siteapp
