// Names the folder a caller's application is kept in.
#include "siteapp/call_folder.h"

#include <cstdio>

namespace siteapp {
namespace {

constexpr int kLettersBeforeZ = 25;  // a to y; z leads the longer names after them

}  // namespace

CallFolderText FormCallFolderName(const std::tm& utc, int attempt) {
    CallFolderText folder{};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d%02d", utc.tm_year % 100,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    for (const char* c = stamp; *c != '\0' && folder.length < kCallFolderMax; ++c)
        folder.text[folder.length++] = *c;
    if (attempt > 0) {
        for (int z = 0; z < (attempt - 1) / kLettersBeforeZ && folder.length < kCallFolderMax; ++z)
            folder.text[folder.length++] = 'z';
        if (folder.length < kCallFolderMax)
            folder.text[folder.length++] = static_cast<char>('a' + (attempt - 1) % kLettersBeforeZ);
    }
    folder.text[folder.length] = '\0';
    return folder;
}

}  // namespace siteapp
