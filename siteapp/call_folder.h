// The folder a caller's application is kept in. A program serving callers (a telnet port, a
// board's door) keeps every call's file, under the form's own name, in a folder of its own under
// the current directory, so that two callers of one prefix never replace each other's.
#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>

namespace siteapp {

// "YYMMDD-HHMMSS", the time the file was kept in UTC, so that the folders sort by time. A call
// that finds the name taken (another finished in the same second) takes the next of
// "...a", "...b" ... "...y", "...za" ... ; each sorts after the one before it. Short, so that
// the closing line naming the file stays within the screen's 79 columns.
constexpr int kCallFolderTries = 100;
constexpr int kCallFolderMax = 13 + (kCallFolderTries + 24) / 25;

struct CallFolderText {
    uint8_t length;                 // 0: no folder (a local run)
    char text[kCallFolderMax + 1];  // NUL-terminated for the host's calls
};

// The folder's name for attempt 0, 1, ... (below kCallFolderTries) at that time.
CallFolderText FormCallFolderName(const std::tm& utc, int attempt);

inline std::string_view View(const CallFolderText& folder) {
    return {folder.text, folder.length};
}

}  // namespace siteapp
