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

constexpr int64_t kLast = siteapp::kCallsInOneSecond - 1;

TEST(CallFolderTest, NamedForTheTimeAndTheCallsBefore) {
    const std::tm late = Utc(2026, 12, 31, 23, 59, 59);
    const struct {
        std::tm utc;
        int64_t number;
        const char* name;
    } cases[] = {
        {Utc(1991, 10, 19, 9, 5, 3), 0, "911019-090503"},
        {late, 0, "261231-235959"},
        {Utc(2000, 1, 1, 0, 0, 0), 0, "000101-000000"},
        {late, 1, "261231-235959a"},
        {late, 25, "261231-235959y"},
        {late, 26, "261231-235959zaa"},  // the second level: z, a lead letter, one more
        {late, 27, "261231-235959zab"},
        {late, 51, "261231-235959zaz"},
        {late, 52, "261231-235959zba"},
        {late, 100, "261231-235959zcw"},  // the 101st call, which once found no name
        {late, 675, "261231-235959zyz"},
        {late, 676, "261231-235959zzaaa"},
        {late, 676 + 25 * 26 * 26 - 1, "261231-235959zzyzz"},
        {late, 676 + 25 * 26 * 26, "261231-235959zzzaaaa"},
        {late, kLast, "261231-235959zzzzzyzzzzz"},
    };
    for (const auto& c : cases) {
        const siteapp::CallFolderText folder = siteapp::FormCallFolderName(c.utc, c.number);
        EXPECT_EQ(siteapp::View(folder), c.name) << c.number;
        EXPECT_EQ(folder.text[folder.length], '\0');
    }
    EXPECT_EQ(siteapp::FormCallFolderName(late, kLast).length, siteapp::kCallFolderMax);
}

// ls and a sysop's sort put the calls of one second in the order they took their names, and
// before the next second's: every name of the first three levels against the one before it,
// and the last names of each level against the first of the next.
TEST(CallFolderTest, EachNameSortsAfterTheOneBefore) {
    const std::tm second = Utc(2026, 3, 4, 5, 6, 7);
    const auto name = [&](int64_t number) {
        return std::string(siteapp::View(siteapp::FormCallFolderName(second, number)));
    };
    std::string before = name(0);
    for (int64_t number = 1; number < 20000; ++number) {
        const std::string next = name(number);
        ASSERT_LT(before, next) << number;
        before = next;
    }
    int64_t levelStart = 1, levelSize = 25;
    for (int level = 1; level < siteapp::kCallFolderLevels; ++level, levelSize *= 26) {
        const int64_t nextStart = levelStart + levelSize;
        EXPECT_LT(name(nextStart - 2), name(nextStart - 1)) << level;
        EXPECT_LT(name(nextStart - 1), name(nextStart)) << level;
        EXPECT_EQ(name(nextStart).size(), 13u + 2 * level + 1) << level;
        levelStart = nextStart;
    }
    EXPECT_EQ(levelStart + levelSize, siteapp::kCallsInOneSecond);
    EXPECT_LT(name(kLast),
              std::string(siteapp::View(siteapp::FormCallFolderName(Utc(2026, 3, 4, 5, 6, 8), 0))));
}

// Only small letters after the stamp: no character a shell, a sort or another file system reads
// otherwise.
TEST(CallFolderTest, SuffixesAreSmallLettersOnly) {
    const std::tm second = Utc(2026, 3, 4, 5, 6, 7);
    for (int64_t number : {int64_t{1}, int64_t{26}, int64_t{700}, int64_t{123456789}, kLast}) {
        const std::string name(siteapp::View(siteapp::FormCallFolderName(second, number)));
        for (size_t i = 13; i < name.size(); ++i)
            EXPECT_TRUE(name[i] >= 'a' && name[i] <= 'z') << name;
    }
}

}  // namespace
}  // namespace siteapp_test
