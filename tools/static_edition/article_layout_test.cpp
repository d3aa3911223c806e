// An article's pager lines read as a document: the title, the paragraphs joined, the lines laid
// out by hand kept, and no word of any real article lost on the way.
#include "tools/static_edition/article_layout.h"

#include <gtest/gtest.h>

#include <sstream>

#include "tools/static_edition/screen_text.h"
#include "tools/static_edition/test_sources.h"

namespace static_edition {
namespace {

// Checks the layout functions through their results alone: LayOutArticle splits an article's
// lines, JoinedText turns a paragraph into one text, and SplitTitleOrnament parts a title line
// from its decoration. The first three tests lay out the small news item below, whose blank lines
// set off a title with its rule, a paragraph, a hand-aligned list and a closing paragraph, and
// each test looks at a different part of the outcome. The ornament cases run from a table. The
// last test compares word sequences over real articles, which the short samples can't stand in
// for.
const std::vector<std::string> kNewsItem = {
    "",
    "                               IBM & DR DOS v6.0",
    "                               -----------------",
    "",
    "    Digital Research has put DR DOS 6.0 on the shelves, and the A> prompt is",
    "    worth  a  fight  again.  MS-DOS  5.0  brought high memory, a full-screen",
    "",
    "        TaskMAX     hot-key task switcher",
    "        DELWATCH    deleted files kept",
    "",
    "    Our advice: make a full backup.",
    "",
};

TEST(ArticleLayout, CentredLinesAtTheHeadAreTheTitleWithItsRule) {
    const ArticleLayout layout = LayOutArticle(kNewsItem);
    // An ASSERT, because the checks below index both title lines and must not run on a shorter
    // list.
    ASSERT_EQ(layout.title.size(), 2u);
    EXPECT_EQ(layout.title[0].text, "IBM & DR DOS v6.0");
    EXPECT_FALSE(layout.title[0].rule);
    EXPECT_EQ(layout.title[1].text, "-----------------");
    EXPECT_TRUE(layout.title[1].rule);
}

TEST(ArticleLayout, ParagraphsJoinTheirLinesAndDropTheJustifyingSpaces) {
    const ArticleLayout layout = LayOutArticle(kNewsItem);
    // The title is not counted among the blocks: what is left is paragraph, list, paragraph, so
    // the list is blocks[1].
    ASSERT_EQ(layout.blocks.size(), 3u);
    EXPECT_FALSE(layout.blocks[0].kept);
    // The doubled spaces of "worth  a  fight  again." shrink to one, and the line end between
    // "prompt is" and "worth" becomes one space too.
    EXPECT_EQ(JoinedText(layout.blocks[0]),
              "Digital Research has put DR DOS 6.0 on the shelves, and the A> prompt is worth a "
              "fight again. MS-DOS 5.0 brought high memory, a full-screen");
    EXPECT_EQ(JoinedText(layout.blocks[2]), "Our advice: make a full backup.");
}

TEST(ArticleLayout, LinesLaidOutByHandAreKeptWithTheirSpaces) {
    const ArticleLayout layout = LayOutArticle(kNewsItem);
    ASSERT_TRUE(layout.blocks[1].kept);
    // The source lines start with eight spaces; the four of kBodyIndent go and four stay. The runs
    // after TaskMAX (five) and DELWATCH (four) must survive, since they line up the second column.
    EXPECT_EQ(layout.blocks[1].lines,
              (std::vector<std::string>{"    TaskMAX     hot-key task switcher",
                                        "    DELWATCH    deleted files kept"}));
}

TEST(ArticleLayout, CodePage437BecomesUnicode) {
    // In CP437 the byte ABh is one half and ACh one quarter; each becomes two bytes in UTF-8. A
    // hex escape takes in every hex digit that follows it, so the "-" and the space after these
    // matter.
    const ArticleLayout layout = LayOutArticle(
        {"", "    The 2.88 MB floppy: the same 3\xAB-inch disk, \xAC the price.", ""});
    ASSERT_EQ(layout.blocks.size(), 1u);
    EXPECT_EQ(JoinedText(layout.blocks[0]),
              "The 2.88 MB floppy: the same 3\xC2\xBD-inch disk, \xC2\xBC the price.");
}

// One title and its expected split. In each case before, words and after put together give the
// title again, so no character is lost.
struct OrnamentCase {
    const char* title;
    const char* before;
    const char* words;
    const char* after;
};

class TitleOrnament : public testing::TestWithParam<OrnamentCase> {};

TEST_P(TitleOrnament, IsSplitFromTheWords) {
    const TitleParts parts = SplitTitleOrnament(GetParam().title);
    EXPECT_EQ(parts.before, GetParam().before);
    EXPECT_EQ(parts.words, GetParam().words);
    EXPECT_EQ(parts.after, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Titles, TitleOrnament,
    testing::Values(OrnamentCase{"-=[ D/GENERATION ]=-", "-=[ ", "D/GENERATION", " ]=-"},
                    // The name's own "][" is a word of the title, not ornament.
                    OrnamentCase{"-=[ DESPERADO ][ ]=-", "-=[ ", "DESPERADO ][", " ]=-"},
                    OrnamentCase{"IBM & DR DOS v6.0", "", "IBM & DR DOS v6.0", ""},
                    OrnamentCase{"Turbo C++ v3.0", "", "Turbo C++ v3.0", ""},
                    OrnamentCase{"ONEWORD", "", "ONEWORD", ""}));

// Splitting at whitespace makes the comparison blind to indents, justification and line ends,
// which the layout may change, but not to a word's spelling or place.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Every word of every article, in order, is in its layout: nothing is dropped or moved.
TEST(ArticleLayout, EveryRealArticleKeepsEveryWordInOrder) {
    const IssueSources& issue = static_edition_test::RealIssue();
    for (int number = 1; number <= 13; ++number) {
        const std::vector<std::string>& lines = *issue.articles[number];
        std::string source;
        // The added space keeps a line's last word from running into the first word of the next
        // line.
        for (const std::string& line : lines)
            source += line + " ";
        const ArticleLayout layout = LayOutArticle(lines);
        std::string laidOut;
        for (const TitleLine& line : layout.title)
            laidOut += line.text + " ";
        for (const ArticleBlock& block : layout.blocks)
            laidOut += JoinedText(block) + " ";
        // The source is still CP437 while the layout is UTF-8, so the source is converted before
        // the two are compared.
        EXPECT_EQ(Words(laidOut), Words(Utf8FromCp437(source))) << "article " << number;
        // Needed beside the word check, which would also pass if the title lines had landed in the
        // first block.
        EXPECT_FALSE(layout.title.empty()) << "article " << number;
    }
}

}  // namespace
}  // namespace static_edition
