// The folders callers' applications are kept in: named for the time in UTC, short enough for the
// closing line, and, where a name is taken, the next names sort after it.
#include "siteapp/call_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace siteapp_test {
namespace {

std::tm Utc(int year, int month, int day, int hour, int minute, int second) {
    std::tm utc{};
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_mday = day;
    utc.tm_hour = hour;
    utc.tm_min = minute;
    utc.tm_sec = second;
    return utc;
}

TEST(CallFolderTest, NamedForTheTimeAndTheAttempt) {
    const struct {
        std::tm utc;
        int attempt;
        const char* name;
    } cases[] = {
        {Utc(1991, 10, 19, 9, 5, 3), 0, "911019-090503"},
        {Utc(2026, 12, 31, 23, 59, 59), 0, "261231-235959"},
        {Utc(2000, 1, 1, 0, 0, 0), 0, "000101-000000"},
        {Utc(2026, 12, 31, 23, 59, 59), 1, "261231-235959a"},
        {Utc(2026, 12, 31, 23, 59, 59), 25, "261231-235959y"},
        {Utc(2026, 12, 31, 23, 59, 59), 26, "261231-235959za"},
        {Utc(2026, 12, 31, 23, 59, 59), 51, "261231-235959zza"},
        {Utc(2026, 12, 31, 23, 59, 59), siteapp::kCallFolderTries - 1, "261231-235959zzzx"},
    };
    for (const auto& c : cases) {
        const siteapp::CallFolderText folder = siteapp::FormCallFolderName(c.utc, c.attempt);
        EXPECT_EQ(siteapp::View(folder), c.name) << c.attempt;
        EXPECT_EQ(folder.text[folder.length], '\0');
    }
}

// ls and a sysop's sort put the calls of one second in the order they took their names, and
// before the next second's.
TEST(CallFolderTest, EachAttemptSortsAfterTheOneBefore) {
    const std::tm second = Utc(2026, 3, 4, 5, 6, 7);
    std::string before;
    for (int attempt = 0; attempt < siteapp::kCallFolderTries; ++attempt) {
        const std::string name(siteapp::View(siteapp::FormCallFolderName(second, attempt)));
        EXPECT_LT(before, name) << attempt;
        before = name;
    }
    EXPECT_LT(before,
              std::string(siteapp::View(siteapp::FormCallFolderName(Utc(2026, 3, 4, 5, 6, 8), 0))));
}

}  // namespace
}  // namespace siteapp_test
