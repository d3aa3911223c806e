// The tool refusing broken articles at their file:line:column, and storing a good one as the
// store holds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/content/article_source.h"
#include "tools/content/test_support.h"

namespace {

using content_tool_test::Join;

// Article 5 has 16 lines.
std::vector<std::string> GoodArticle5() {
    // Index i holds line i + 1. The first and last entries stay empty, as the checks want those
    // lines blank.
    std::vector<std::string> lines(16, "");
    // Each fraction is two bytes in this UTF-8 source but must be stored as one, which the offsets
    // in the first test rely on.
    lines[1] = "    Terminator ][ scores 8½ out of 10; the last ¼ of the game drags.";
    for (int i = 2; i < 15; ++i)
        lines[i] = "    Line " + std::to_string(i + 1) + ".";
    // Four spaces and 72 letters make 76 characters, the longest text accepted; one more would be
    // refused at column 77.
    lines[14] = "    " + std::string(72, 'w');  // reaches column 76 exactly
    return lines;
}

// Runs the parser on text under the given file name, whose prefix selects the article. The
// problems are returned, and the parsed article is copied out only when a caller passes a place
// for it.
content_tool::Problems Parse(const std::string& name, const std::string& text,
                             content_tool::ArticleSource* article = nullptr) {
    content_tool_test::ScratchFolder folder;
    content_tool::Problems problems;
    content_tool::ArticleSource parsed =
        content_tool::ParseArticle(folder.Write(name, text), text, problems);
    if (article) *article = parsed;
    return problems;
}

TEST(ArticleSource, GoodArticleIsStoredAsEightyColumnLines) {
    content_tool::ArticleSource article;
    EXPECT_TRUE(Parse("05_terminator2.txt", Join(GoodArticle5()), &article).empty());
    ASSERT_TRUE(article.valid);
    EXPECT_EQ(article.number, 5);
    const std::string text = content_tool::ArticleText(article);
    // 16 lines of 80 characters, with no line ends between them.
    ASSERT_EQ(text.size(), 1280u);
    EXPECT_EQ(text.substr(0, 80), std::string(80, ' '));
    const std::string line2 = text.substr(80, 80);
    EXPECT_EQ(line2.substr(0, 26), "    Terminator ][ scores 8");
    // The cast is needed where char is signed: 0xAB would otherwise compare as -85.
    EXPECT_EQ(static_cast<uint8_t>(line2[26]), 0xAB);  // ½
    // Offset 48 holds only if ½ before it took one byte; left as UTF-8 it would push this to 49.
    EXPECT_EQ(static_cast<uint8_t>(line2[48]), 0xAC);  // ¼
    EXPECT_EQ(line2.substr(68), std::string(12, ' '));
}

// One way to break the good article and the problem it must cause. The wanted line and column
// count from 1, and mentions is a part of the message, not the whole of it.
struct ArticleCase {
    const char* title;
    int line;          // the line to replace (1-based), 0 for none
    const char* with;  // its new text
    int wantLine, wantColumn;
    const char* mentions;
};

const ArticleCase kArticleCases[] = {
    {"line longer than 80", 3,
     "    xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 3, 81,
     "at most 80"},
    {"long line is not cut but refused past 76", 3,
     "    xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 3, 77,
     "past column 76"},
    {"text reaching column 77", 4,
     "    xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 4, 77,
     "ends at column 77"},
    {"text resuming at column 79", 4,
     "    word                                                                      x", 4, 79,
     "past column 76"},
    {"text in column 3", 5, "  Indented too little.", 5, 3, "columns 1-4"},
    {"text in column 4, where the marker goes", 5, "   x", 5, 4, "columns 1-4"},
    {"tab", 6, "    a\tb", 6, 6, "tab"},
    {"character outside the set", 7, "    5 €", 7, 7, "not allowed"},
    {"carriage return", 8, "    Windows line end\r", 8, 21, "outside printable ASCII"},
    {"line 1 not blank", 1, "    Title", 1, 5, "line 1 must be blank"},
    {"last line not blank", 16, "     end", 16, 6, "last line must be blank"},
};

// Needs no set-up of its own; it exists to carry the table row as the test's parameter.
class BrokenArticle : public testing::TestWithParam<ArticleCase> {};

// Replaces one line of the good article and searches all the problems, since a single bad line may
// rightly cause several and their order is not what is tested.
TEST_P(BrokenArticle, IsReportedAtItsPlace) {
    const ArticleCase& c = GetParam();
    std::vector<std::string> lines = GoodArticle5();
    lines[c.line - 1] = c.with;
    const content_tool::Problems problems = Parse("05_terminator2.txt", Join(lines));
    bool found = false;
    for (const content_tool::Problem& problem : problems) {
        // Place and message must match in the same problem; a right column with another rule's
        // message does not count.
        if (problem.line == c.wantLine && problem.column == c.wantColumn &&
            problem.what.find(c.mentions) != std::string::npos) {
            found = true;
        }
    }
    // The first problem is formatted only if there is one, as an empty list has no element 0 to
    // show.
    EXPECT_TRUE(found) << "wanted " << c.wantLine << ":" << c.wantColumn << " " << c.mentions
                       << "; got " << problems.size() << " problem(s)"
                       << (problems.empty()
                               ? ""
                               : ", first: " + content_tool::FormatProblem(problems[0]));
}

// Makes a separate test of each row, named from its title, so titles have to stay distinct.
INSTANTIATE_TEST_SUITE_P(Articles, BrokenArticle, testing::ValuesIn(kArticleCases),
                         content_tool_test::NameFromTitle());

TEST(ArticleSource, WrongLineCountIsReportedWhereTheLinesDiffer) {
    std::vector<std::string> lines = GoodArticle5();
    lines.erase(lines.begin() + 5);
    content_tool::Problems problems = Parse("05_terminator2.txt", Join(lines));
    ASSERT_EQ(problems.size(), 1u);
    // The file part is cut off because it depends on the scratch folder.
    EXPECT_EQ(content_tool::FormatProblem(problems[0]).substr(problems[0].file.size()),
              ":15:1: the article has 15 lines; article 5 has 16 lines");

    lines = GoodArticle5();
    lines.push_back("");
    problems = Parse("05_terminator2.txt", Join(lines));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 17);
}

TEST(ArticleSource, ArticleNineEndsInThirteenBlankLines) {
    std::vector<std::string> lines(25, "");
    for (int i = 1; i < 12; ++i)
        lines[i] = "    Mars.";
    EXPECT_TRUE(Parse("09_destination_mars.txt", Join(lines)).empty());
    lines[12] = "    One line too far.";  // line 13 of 25: within the last 13
    const content_tool::Problems problems = Parse("09_destination_mars.txt", Join(lines));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 13);
    EXPECT_NE(problems[0].what.find("last 13 lines"), std::string::npos);
}

TEST(ArticleSource, RefusesAFileWithoutFinalNewlineOrNumber) {
    std::vector<std::string> lines = GoodArticle5();
    lines.back() = "    ";  // blank, but there to be seen without its newline
    std::string text = Join(lines);
    text.pop_back();
    content_tool::Problems problems = Parse("05_terminator2.txt", text);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].what.find("newline"), std::string::npos);

    // Outside 01-13 the article has no number, so nothing downstream indexes by it.
    for (const char* name :
         {"terminator2.txt", "5_terminator2.txt", "00_none.txt", "14_more.txt"}) {
        // Adds the file name to a failure message, which would otherwise not tell the loop's
        // passes apart.
        SCOPED_TRACE(name);
        content_tool::ArticleSource article;
        problems = Parse(name, Join(GoodArticle5()), &article);
        // The lines themselves are good, and parsing stops at the bad name, so nothing else is
        // reported.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].what.find("article number 01-13"), std::string::npos);
        EXPECT_EQ(article.number, 0);
    }
}

}  // namespace
