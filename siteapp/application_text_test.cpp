// Reading back what the form writes, and what only looks like it.
#include "siteapp/application_text.h"

#include <gtest/gtest.h>

#include <string>

#include "siteapp/list_applications.h"

namespace {

using namespace siteapp;

// Builds a whole file of 24 lines, the date first, with the line end under test after each, the
// last included.
std::string Application(const std::string& end = "\r\n") {
    std::string text = "1/4/2027" + end;
    for (int i = 1; i <= kAnswerCount; ++i)
        text += (i == 1 ? std::string("Sam Board") : "answer " + std::to_string(i)) + end;
    return text;
}

TEST(ApplicationText, ReadsWhatTheFormWrites) {
    for (const std::string end : {"\r\n", "\n"}) {
        const std::string text = Application(end);  // the answers are views into it
        ApplicationText application;
        ASSERT_EQ(ReadApplicationText(text, application), 0);
        EXPECT_EQ(application.date, "1/4/2027");
        EXPECT_EQ(application.answers[0], "Sam Board");
        EXPECT_EQ(application.answers[22], "answer 23");
    }
}

TEST(ApplicationText, NamesTheFirstLineThatIsNotTheForms) {
    const std::string whole = Application();
    const struct {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"empty", "", 1},
        {"no date", "hello\r\n" + whole.substr(whole.find('\n') + 1), 1},
        {"cut after the date", "1/4/2027\r\n", 2},
        {"last line without its end", whole.substr(0, whole.size() - 2), 24},
        {"a line more", whole + "extra\r\n", 25},
        {"a lone CR inside", "1/4/2027\r\nA\rB\r\n", 2},
        {"an answer too long", "1/4/2027\r\n" + std::string(256, 'x') + "\r\n", 2},
    };
    for (const auto& c : cases) {
        ApplicationText application;
        EXPECT_EQ(ReadApplicationText(c.text, application), c.line) << c.name;
    }
}

// The stamp is read as UTC, 14:22:52 on 31 December 2026, and a suffix of small letters leaves the
// second unchanged, so calls kept in one second share one time.
TEST(CallFolderNames, TimeAndSuffix) {
    EXPECT_EQ(CallFolderTime("261231-142252"), 1798726972);
    EXPECT_EQ(CallFolderTime("261231-142252a"), 1798726972);
    EXPECT_EQ(CallFolderTime("261231-142252zaa"), 1798726972);
    // Each is refused for its shape or range: a digit short, an underscore for the hyphen, a
    // capital suffix, month 13, hour 24 with minute and second 60, a file's name, and nothing.
    for (const char* none : {"261231-14225", "261231_142252", "261231-142252A", "261331-142252",
                             "261231-246060", "Samsite.qax", ""})
        EXPECT_EQ(CallFolderTime(none), -1) << none;
}

}  // namespace
