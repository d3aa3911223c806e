// The tool refusing broken pictures, each found at its file:line:column: one fault put into a
// built (and so valid) picture, or into the text of its source.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/form_picture.h"
#include "content/issue_pictures.h"
#include "tools/content/picture_rules.h"
#include "tools/content/sources.h"
#include "tools/content/test_support.h"

namespace {

using content_tool::CellPart;
using content_tool_test::Attribute;
using content_tool_test::Glyph;
using content_tool_test::Join;

// Each test starts from a picture built into the program, puts in a fault, and compares what the
// checker reports with the expected place and wording. Cell cases change the picture before
// FormatPicture turns it into source text; text cases change the lines afterwards. Both then go
// through a scratch file and LoadSources, as the tool's own input does. One place number, 0 for
// the form and 1 to 15 for the catalogue, selects the file name, the picture and its name, so
// those three must stay in the same order.
constexpr const char* kFileOfPlace[16] = {
    "form.pic",          "01_main_menu.pic",    "02_game_reviews_menu.pic",
    "03_news_menu.pic",  "04_review.pic",       "05_review.pic",
    "06_review.pic",     "07_review.pic",       "08_review.pic",
    "09_review.pic",     "10_review.pic",       "11_review.pic",
    "12_review.pic",     "13_introduction.pic", "14_credits.pic",
    "15_news_frame.pic",
};

// The catalogue array counts from 0, so place 1 is its entry 0. The result refers to the shared
// built data; a test that changes a picture must copy it first.
const console::ScreenPicture& BuiltPicture(int place) {
    return place == 0 ? siteapp::ApplicationFormPicture
                      : content::PictureCatalogue[place - 1].picture;
}

// Uses the same mapping as BuiltPicture. A name that does not belong to the file's place would be
// a problem of its own and spoil the count in the cell tests.
std::string_view NameOfPlace(int place) {
    return place == 0 ? content_tool::kFormPictureName : content_tool::kCatalogueNames[place - 1];
}

// Writes the text to a real file, because the file name is checked too: its number says which
// picture the file must hold.
content_tool::Problems CheckText(const content_tool_test::ScratchFolder& folder,
                                 const std::string& fileName, const std::string& text) {
    content_tool::Problems problems;
    content_tool::LoadSources({folder.Write(fileName, text)}, problems);
    return problems;
}

struct CellCase {
    // Also the source of the test's name through NameFromTitle, so titles must stay distinct
    // within the table.
    const char* title;
    int place;  // 1-15 in the catalogue, 0 the form
    // A plain function pointer is enough, since the lambdas capture nothing. It also fixes the
    // type behind their auto& parameter.
    void (*breakIt)(console::ScreenPicture&);
    // Screen place counted from 1, not the column in the source file, which is one higher.
    int column, row;
    // Glyphs and colours stand in separate blocks of the source, so the same cell has two lines;
    // this says which one the problem must point to.
    CellPart part;
    const char* mentions;  // a word the message must hold
};

// Every case changes one cell so that a single rule breaks. In an attribute the high hex digit is
// the background and the low one the foreground: 0x17 is light grey on blue, so at column 80 of
// row 25 it breaks only the black background. Several cases sit on the edge of their area, where a
// rule that stopped one cell short would miss them.
const CellCase kCellCases[] = {
    {"main menu label letter", 1, [](auto& p) { Glyph(p, 63, 5) = 'x'; }, 63, 5, CellPart::kGlyph,
     "Introduction"},
    {"main menu label text not white", 1, [](auto& p) { Attribute(p, 66, 6) = 0x07; }, 66, 6,
     CellPart::kColour, "Game Reviews"},
    {"main menu label line not blue", 1, [](auto& p) { Attribute(p, 62, 5) = 0x0F; }, 62, 5,
     CellPart::kColour, "blue or light blue"},
    {"main menu column 61 of row 8", 1, [](auto& p) { Glyph(p, 61, 8) = 0xC4; }, 61, 8,
     CellPart::kGlyph, "space"},
    {"main menu column 61 of row 7", 1, [](auto& p) { Glyph(p, 61, 7) = ' '; }, 61, 7,
     CellPart::kGlyph, "horizontal line"},
    {"main menu issue line", 1, [](auto& p) { Glyph(p, 37, 11) = '4'; }, 37, 11, CellPart::kGlyph,
     "issue line"},
    {"main menu row 23 not blank", 1, [](auto& p) { Glyph(p, 10, 23) = 0xB0; }, 10, 23,
     CellPart::kGlyph, "blank"},
    {"main menu row 25 on blue", 1, [](auto& p) { Attribute(p, 80, 25) = 0x17; }, 80, 25,
     CellPart::kColour, "black background"},
    {"reviews label letter", 2, [](auto& p) { Glyph(p, 61, 24) = 'd'; }, 61, 24, CellPart::kGlyph,
     "Destination: Mars"},
    {"reviews label colour", 2, [](auto& p) { Attribute(p, 76, 22) = 0x0F; }, 76, 22,
     CellPart::kColour, "Spellcasting 201"},
    {"news label colour", 3, [](auto& p) { Attribute(p, 79, 19) = 0x07; }, 79, 19,
     CellPart::kColour, "WordPerfect for Win"},
    {"review text area not a space", 8, [](auto& p) { Glyph(p, 40, 15) = 'x'; }, 40, 15,
     CellPart::kGlyph, "text area"},
    {"review margin not black", 8, [](auto& p) { Attribute(p, 79, 22) = 0x10; }, 79, 22,
     CellPart::kColour, "margin"},
    {"review panel attribute", 12, [](auto& p) { Attribute(p, 4, 8) = 0x17; }, 4, 8,
     CellPart::kColour, "19h"},
    {"review rule on row 7", 4, [](auto& p) { Glyph(p, 77, 7) = 0xDB; }, 77, 7, CellPart::kGlyph,
     "lower half blocks"},
    {"review rule on row 23", 4, [](auto& p) { Glyph(p, 4, 23) = 0xDC; }, 4, 23, CellPart::kGlyph,
     "upper half blocks"},
    {"review score digit not yellow", 5, [](auto& p) { Attribute(p, 13, 24) = 0x1F; }, 13, 24,
     CellPart::kColour, "yellow"},
    {"review score not a digit", 6, [](auto& p) { Glyph(p, 73, 24) = 'O'; }, 73, 24,
     CellPart::kGlyph, "Overall:"},
    {"review rating label", 7, [](auto& p) { Glyph(p, 31, 24) = 'p'; }, 31, 24, CellPart::kGlyph,
     "Playability:"},
    {"review rating off the blue panel", 9, [](auto& p) { Attribute(p, 57, 24) = 0x0F; }, 57, 24,
     CellPart::kColour, "blue panel"},
    {"news frame line colour", 15, [](auto& p) { Attribute(p, 80, 23) = 0x01; }, 80, 23,
     CellPart::kColour, "full-width line"},
    {"news frame line glyph", 15, [](auto& p) { Glyph(p, 1, 7) = 0xCD; }, 1, 7, CellPart::kGlyph,
     "full-width line"},
    {"news frame text attribute", 15, [](auto& p) { Attribute(p, 77, 8) = 0x07; }, 77, 8,
     CellPart::kColour, "text area"},
    {"news frame name", 15, [](auto& p) { Glyph(p, 5, 24) = 'q'; }, 5, 24, CellPart::kGlyph,
     "magazine's name"},
    {"news frame rows 1-6", 15, [](auto& p) { Glyph(p, 80, 6) = '.'; }, 80, 6, CellPart::kGlyph,
     "blank"},
    {"introduction in another colour", 13, [](auto& p) { Attribute(p, 3, 5) = 0x09; }, 3, 5,
     CellPart::kColour, "white-on-black page"},
    {"credits members heading", 14, [](auto& p) { Glyph(p, 23, 9) = 'm'; }, 23, 9, CellPart::kGlyph,
     "members heading"},
    {"credits sites heading", 14, [](auto& p) { Glyph(p, 45, 14) = ';'; }, 45, 14, CellPart::kGlyph,
     "sites heading"},
    {"form white letter left grey", 0, [](auto& p) { Attribute(p, 12, 5) = 0x07; }, 12, 5,
     CellPart::kColour, "white"},
    {"form grey letter made white", 0, [](auto& p) { Attribute(p, 47, 19) = 0x0F; }, 47, 19,
     CellPart::kColour, "light grey"},
    {"form frame colour", 0, [](auto& p) { Attribute(p, 39, 2) = 0x07; }, 39, 2, CellPart::kColour,
     "dark grey"},
    {"form frame glyph", 0, [](auto& p) { Glyph(p, 44, 8) = 0xB3; }, 44, 8, CellPart::kGlyph,
     "frame"},
    {"form answer cell not a space", 0, [](auto& p) { Glyph(p, 30, 6) = 'x'; }, 30, 6,
     CellPart::kGlyph, "empty cell"},
    {"form group initial not light green", 0, [](auto& p) { Attribute(p, 9, 2) = 0x02; }, 9, 2,
     CellPart::kColour, "light green"},
    {"form handle letter", 0, [](auto& p) { Glyph(p, 16, 19) = 'f'; }, 16, 19, CellPart::kGlyph,
     "label"},
    {"form title initial", 0, [](auto& p) { Attribute(p, 59, 2) = 0x07; }, 59, 2, CellPart::kColour,
     "title"},
    {"form background", 0, [](auto& p) { Attribute(p, 60, 21) = 0x40; }, 60, 21, CellPart::kColour,
     "black background"},
};

// Adds nothing to the base class; it gives the suite its name and its parameter type.
class BrokenCell : public testing::TestWithParam<CellCase> {};

// Demands exactly one problem, so a case fails both when its fault is missed and when the fault
// sets off a second rule.
TEST_P(BrokenCell, IsTheOneProblemAtItsFilePlace) {
    const CellCase& c = GetParam();
    // A copy, because BuiltPicture returns a reference to constant data that the other cases
    // share.
    console::ScreenPicture picture = BuiltPicture(c.place);
    c.breakIt(picture);
    const std::string text = content_tool::FormatPicture(NameOfPlace(c.place), picture);
    content_tool_test::ScratchFolder folder;
    const std::string file = folder.Path(kFileOfPlace[c.place]);
    const content_tool::Problems problems = CheckText(folder, kFileOfPlace[c.place], text);

    // Must stop the test here, since problems[0] is read below.
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems[0].what);
    // Each source row opens with a '|', which moves every cell one to the right: screen column 63
    // is file column 64.
    const std::string where =
        file + ":" + std::to_string(content_tool_test::SourceLineOfRow(text, c.row, c.part)) + ":" +
        std::to_string(c.column + 1) + ": ";
    const std::string printed = content_tool::FormatProblem(problems[0]);
    // Only the front of the message is compared, so its wording may change as long as the word in
    // mentions stays. A message shorter than the prefix simply compares unequal.
    EXPECT_EQ(printed.substr(0, where.size()), where) << printed;
    EXPECT_NE(printed.find(c.mentions), std::string::npos) << printed;
}

INSTANTIATE_TEST_SUITE_P(Pictures, BrokenCell, testing::ValuesIn(kCellCases),
                         content_tool_test::NameFromTitle());

// The ground the cell cases stand on: a built picture with a fault of its own would add a problem
// to every case using it, and this test shows which picture it is.
TEST(PictureCells, BuiltPicturesPassAsTheirOwnSources) {
    content_tool_test::ScratchFolder folder;
    // Runs up to and including kPictureCount, because place 0 is the form and the catalogue starts
    // at 1.
    for (int place = 0; place <= content::kPictureCount; ++place) {
        const std::string text =
            content_tool::FormatPicture(NameOfPlace(place), BuiltPicture(place));
        // ADD_FAILURE does not end the test, so one run lists every problem of every picture.
        for (const content_tool::Problem& problem : CheckText(folder, kFileOfPlace[place], text)) {
            ADD_FAILURE() << content_tool::FormatProblem(problem);
        }
    }
}

// Calls the cell rules directly on a picture, without a source file in between. Blink written in a
// source is covered by the legend case further down.
TEST(PictureCells, BlinkIsRefusedInBuiltData) {
    console::ScreenPicture picture = content::CreditsPicture;
    // The top bit of an attribute is blink. Setting it with OR keeps the colours, so 0x07 would
    // become 0x87 and nothing else changes.
    Attribute(picture, 80, 25) |= 0x80;
    const auto faults = content_tool::CheckPictureCells("CreditsPicture", picture);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].column, 80);
    EXPECT_EQ(faults[0].row, 25);
}

// Faults in the text of a source: the picture's format rather than its cells.
std::vector<std::string> Lines(const std::string& text) {
    return content_tool::SplitLines(text);
}
// Finds a line by its whole text and returns its number counted from 1, as problems do. The line
// itself is therefore lines[result - 1], and result + 3 is the third line below it. Callers use
// the result untested, so the heading they name must be in the text.
int LineOf(const std::vector<std::string>& lines, const std::string& wanted) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == wanted) return static_cast<int>(i) + 1;
    }
    return -1;
}

// Here the expected place comes from the change itself, because line numbers depend on where the
// headings fall in the formatted text.
struct TextCase {
    const char* title;
    // Changes the lines of a valid 13_introduction.pic; returns the expected line and column.
    std::function<std::pair<int, int>(std::vector<std::string>&)> breakIt;
    const char* mentions;
};

std::vector<TextCase> TextCases() {
    return {
        {"glyph without a CP437 code",
         [](auto& lines) {
             const int line = LineOf(lines, "glyphs") + 3;
             // The euro sign is several bytes in UTF-8 but one glyph, so the row still has 9 + 1 +
             // 70 = 80 glyphs and only the character is wrong. After the mark and nine spaces it
             // stands in column 11, which shows that columns count characters.
             lines[line - 1] = "|" + std::string(9, ' ') + "€" + std::string(70, ' ') + "|";
             return std::pair{line, 11};
         },
         "no CP437 code"},
        {"row of 79 glyphs",
         [](auto& lines) {
             const int line = LineOf(lines, "glyphs") + 4;
             // With one glyph too few the closing mark lands in column 1 + 79 + 1 = 81, where the
             // 80th glyph should be.
             lines[line - 1] = "|" + std::string(79, ' ') + "|";
             return std::pair{line, 81};
         },
         "exactly 80"},
        {"row without its closing mark",
         [](auto& lines) {
             const int line = LineOf(lines, "colours") + 2;
             // The mark is replaced, not just removed, so the row keeps its full length and the
             // fault is at column 1 + 80 + 1 = 82.
             lines[line - 1].pop_back();
             lines[line - 1] += 'W';
             return std::pair{line, 82};
         },
         "end with '|'"},
        {"colour key not in the legend",
         [](auto& lines) {
             const int line = LineOf(lines, "colours") + 6;
             // Index 20 is file column 21. The case relies on '%' not being a key in this
             // picture's legend.
             lines[line - 1][20] = '%';
             return std::pair{line, 21};
         },
         "not in the legend"},
        {"blinking legend entry",
         [](auto& lines) {
             const int line = LineOf(lines, "legend") + 1;
             // Becomes the first legend entry. The key is in column 1 and a space in column 2, so
             // the attribute starts in column 3; 8F has the blink bit set.
             lines.insert(lines.begin() + line - 1, "% 8F  blinking white");
             return std::pair{line, 3};
         },
         "blink"},
        {"legend key twice",
         [](auto& lines) {
             const int line = LineOf(lines, "legend") + 2;
             // line is the second entry's place, so lines[line - 2] is the first entry, and its
             // copy goes in right after it. The copy is the one reported, at its key in column 1.
             // Inserting a vector's own element is allowed by the standard library.
             lines.insert(lines.begin() + line - 1, lines[line - 2]);
             return std::pair{line, 1};
         },
         "already in the legend"},
        {"unknown name",
         [](auto& lines) {
             // "name " fills five columns, so the name itself starts in column 6.
             lines[0] = "name IntroPicture";
             return std::pair{1, 6};
         },
         "unknown picture name"},
        {"name of another place",
         [](auto& lines) {
             // A known name, but the 13 in the file name stands for IntroductionPicture;
             // CreditsPicture is place 14.
             lines[0] = "name CreditsPicture";
             return std::pair{1, 6};
         },
         "holds IntroductionPicture"},
        {"a glyph row missing",
         [](auto& lines) {
             const int line = LineOf(lines, "colours");
             // Removes the line just above the "colours" heading, the last glyph row. The heading
             // moves up to line - 1, and there the reader meets it instead of the 25th row.
             lines.erase(lines.begin() + line - 2);
             return std::pair{line - 1, 1};
         },
         "only 24 glyph rows"},
    };
}

// Unlike the cell test, this one looks only at the first problem, so further problems that follow
// from a broken line do not fail a case.
TEST(PictureText, EveryFormatFaultIsFoundAtItsPlace) {
    const std::string valid =
        content_tool::FormatPicture("IntroductionPicture", content::IntroductionPicture);
    for (const TextCase& c : TextCases()) {
        // All cases share one test, so the title has to be attached to any failure inside the
        // loop.
        SCOPED_TRACE(c.title);
        // Split anew for each case, so one case's damage does not reach the next.
        std::vector<std::string> lines = Lines(valid);
        const auto [line, column] = c.breakIt(lines);
        content_tool_test::ScratchFolder folder;
        const content_tool::Problems problems =
            CheckText(folder, "13_introduction.pic", Join(lines));
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0].line, line) << problems[0].what;
        EXPECT_EQ(problems[0].column, column) << problems[0].what;
        EXPECT_NE(problems[0].what.find(c.mentions), std::string::npos) << problems[0].what;
    }
}

TEST(PictureText, LastLineWithoutNewlineIsRefused) {
    std::string text =
        content_tool::FormatPicture("IntroductionPicture", content::IntroductionPicture);
    // Takes off the final newline and nothing else, so the one problem expected is about the end
    // of the file.
    text.pop_back();
    content_tool_test::ScratchFolder folder;
    const content_tool::Problems problems = CheckText(folder, "13_introduction.pic", text);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].what.find("newline"), std::string::npos);
}

// The text is the unchanged valid picture, so the missing number in the file name is the only
// fault.
TEST(PictureText, FileNameWithoutPlaceIsRefused) {
    const std::string text =
        content_tool::FormatPicture("IntroductionPicture", content::IntroductionPicture);
    content_tool_test::ScratchFolder folder;
    const content_tool::Problems problems = CheckText(folder, "introduction.pic", text);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].what.find("catalogue place"), std::string::npos);
}

}  // namespace
