// The fixed places of the pictures: labels under the menus' highlight, the pager's
// text area and ratings, the news frame's rules, the Introduction's colours, the credits
// headings.
#include "tools/content/picture_rules.h"

#include <iterator>

#include "console/cp437/cp437.h"
#include "content/labels.h"
#include "content/sections.h"
#include "tools/content/colours.h"
#include "viewer/pager_text_area.h"

namespace content_tool {

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kHorizontalLine = 0xC4;
constexpr uint8_t kDoubleHorizontalLine = 0xCD;
constexpr uint8_t kLowerHalfBlock = 0xDC;
constexpr uint8_t kUpperHalfBlock = 0xDF;
using viewer::kTextAreaFirstRow;
using viewer::kTextAreaLastRow;
// The frames' panel is the pager's text window.
constexpr int kPanelFirstColumn = viewer::kTextWindowLeft;
// The panel is columns 4-77, which leaves three margin columns on each side of the 80.
constexpr int kPanelLastColumn = viewer::kTextWindowRight;
// The high digit is the background and the low one the foreground: 19h is light blue (9) on blue
// (1).
constexpr uint8_t kReviewTextAttribute = 0x19;
constexpr uint8_t kNewsTextAttribute = 0x0F;
constexpr uint8_t kIntroductionAttribute = 0x0F;
constexpr int kYellow = 14;
constexpr int kBlue = 1;
// Used by NewsFrameRules as a whole attribute: 09h is light blue on black.
constexpr int kLightBlue = 9;

// CP437 text as UTF-8, for messages.
std::string Utf8(std::string_view cp437) {
    // Each byte is one character. The cast matters because char may be signed, and a line
    // character such as C4h would then arrive as a negative number.
    std::string out;
    for (char c : cp437)
        AppendUtf8(out, console::Cp437ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

// Label i belongs on row kMainMenuFirstRow + i. Its text, its colours and the cell in front of it
// are checked separately, so one wrong cell is reported with the rule that it breaks.
void MainMenuRules(const console::ScreenPicture& picture, std::vector<CellFault>& faults) {
    for (int i = 0; i < std::ssize(content::kMainMenuLabels); ++i) {
        const int row = content::kMainMenuFirstRow + i;
        const std::string_view label = content::kMainMenuLabels[i];
        // substr(1) throws on an empty string, so every main menu label needs at least its leading
        // blank.
        const std::string what = "the main menu label \"" + Utf8(label.substr(1)) + "\"";
        // The label's leading blank covers column 61; the picture shows the rest.
        ExpectText(picture, content::kMenuLabelColumn + 1, row, label.substr(1), what, faults);
        // Starts at 1 to pass over the leading blank. Byte k of the label lies at column 61 + k,
        // so k = 2 is column 63.
        for (size_t k = 1; k < label.size(); ++k) {
            const int column = content::kMenuLabelColumn + static_cast<int>(k);
            const uint8_t attribute = AttributeAt(picture, column, row);
            // Labels may contain line characters where the picture's frame runs through them.
            // These may be either blue, while every other character must be 0Fh, white on black.
            if (static_cast<uint8_t>(label[k]) == kHorizontalLine) {
                if (attribute != 0x01 && attribute != 0x09) {
                    faults.push_back({column, row, CellPart::kColour,
                                      "a line character of " + what + " is " +
                                          DescribeAttribute(attribute) +
                                          "; it must be blue or light blue on black (01h or 09h)"});
                }
            } else {
                ExpectAttribute(picture, column, row, 0x0F, what, faults);
            }
        }
        const uint8_t lead = GlyphAt(picture, content::kMenuLabelColumn, row);
        // The first three labels are rows 5-7, where the frame reaches into column 61; a single or
        // a double line will do.
        if (i < 3 && lead != kHorizontalLine && lead != kDoubleHorizontalLine) {
            faults.push_back({content::kMenuLabelColumn, row, CellPart::kGlyph,
                              "shows " + DescribeCp437(lead) +
                                  "; column 61 of rows 5-7 holds a horizontal line character"});
        }
        // The fourth label, row 8, has a plain space there instead. No label after it has a rule
        // for this column.
        if (i == 3 && lead != kSpace) {
            faults.push_back(
                {content::kMenuLabelColumn, row, CellPart::kGlyph,
                 "shows " + DescribeCp437(lead) + "; column 61 of row 8 holds a space"});
        }
    }
    // 21 characters, so columns 30-50. Their colour is left free.
    ExpectText(picture, 30, 11, "Issue #3 - 10/19/1991", "the issue line", faults);
    for (int row = 21; row <= 25; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            ExpectBlank(picture, column, row, "rows 21-25", faults);
        }
    }
}

// Here the whole label shows in the picture, from column 61 on, so nothing is cut off as in the
// main menu. All its characters share one attribute, and the caller passes that in.
void SectionMenuRules(const console::ScreenPicture& picture, const content::SectionRows& rows,
                      uint8_t attribute, std::vector<CellFault>& faults) {
    for (int i = 0; i < std::ssize(rows.labels); ++i) {
        const std::string_view label = rows.labels[i];
        const int row = rows.firstRow + i;
        const std::string what = "the label \"" + Utf8(label) + "\"";
        ExpectText(picture, content::kMenuLabelColumn, row, label, what, faults);
        for (size_t k = 0; k < label.size(); ++k) {
            ExpectAttribute(picture, content::kMenuLabelColumn + static_cast<int>(k), row,
                            attribute, what, faults);
        }
    }
}

// Rows 8-22: spaces; black margins at columns 1-3 and 78-80; the panel in its own attribute.
void TextAreaRules(const console::ScreenPicture& picture, uint8_t panelAttribute,
                   std::vector<CellFault>& faults) {
    // Glyph and colour are tested independently, so one cell can give two faults.
    for (int row = kTextAreaFirstRow; row <= kTextAreaLastRow; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            if (GlyphAt(picture, column, row) != kSpace) {
                faults.push_back({column, row, CellPart::kGlyph,
                                  "shows " + DescribeCp437(GlyphAt(picture, column, row)) +
                                      "; every cell of the text area (rows 8-22) is a space"});
            }
            if (column < kPanelFirstColumn || column > kPanelLastColumn) {
                // Just the background counts in the margin: these cells are spaces, whose
                // foreground does not show.
                ExpectBackground(picture, column, row, 0, "the text area's margin", faults);
            } else {
                ExpectAttribute(picture, column, row, panelAttribute, "the text area", faults);
            }
        }
    }
}

// column is where the label starts. The score's place follows from the label's length, so moving
// or renaming a rating needs a change only in kRatings.
struct Rating {
    int column;
    std::string_view label;
};
constexpr Rating kRatings[5] = {
    {4, "Grafix:"}, {18, "Sound:"}, {31, "Playability:"}, {50, "Design:"}, {64, "Overall:"},
};

// The two rules on rows 7 and 23 enclose the text area, rows 8-22, and span the panel's columns
// only. Their glyphs are checked but not their colours.
void ReviewFrameRules(const console::ScreenPicture& picture, std::vector<CellFault>& faults) {
    TextAreaRules(picture, kReviewTextAttribute, faults);
    for (int column = kPanelFirstColumn; column <= kPanelLastColumn; ++column) {
        ExpectText(picture, column, 7, std::string(1, static_cast<char>(kLowerHalfBlock)),
                   "the rule of lower half blocks on row 7", faults);
        ExpectText(picture, column, 23, std::string(1, static_cast<char>(kUpperHalfBlock)),
                   "the rule of upper half blocks on row 23", faults);
    }
    constexpr int kRatingsRow = 24;
    for (const Rating& rating : kRatings) {
        const std::string what = "the rating \"" + std::string(rating.label) + "\"";
        const int length = static_cast<int>(rating.label.size());
        ExpectText(picture, rating.column, kRatingsRow, std::string(rating.label) + " ", what,
                   faults);
        // Label, one space, two digits, "/10". "Grafix:" starts at column 4 and is 7 long, so the
        // digits are at 4 + 7 + 1 = 12 and 13, and "/10" is at 14-16.
        const int scoreColumn = rating.column + length + 1;
        ExpectText(picture, scoreColumn + 2, kRatingsRow, "/10", what, faults);
        int score = 0;
        // Turns false at the first character that is no digit, so that a meaningless sum is not
        // reported as a score above 10.
        bool digits = true;
        for (int k = 0; k < 2; ++k) {
            const int column = scoreColumn + k;
            const uint8_t glyph = GlyphAt(picture, column, kRatingsRow);
            if (glyph < '0' || glyph > '9') {
                digits = false;
                faults.push_back({column, kRatingsRow, CellPart::kGlyph,
                                  "shows " + DescribeCp437(glyph) + "; " + what +
                                      " has a two-digit score NN/10"});
            }
            // Runs for a non-digit too, so that the colour of that cell and the second digit are
            // still checked; digits then keeps the sum from being used. "07" gives 7 and "11"
            // gives 11.
            score = score * 10 + (glyph - '0');
            // Looks at the foreground alone; the background is left to the loop over the whole
            // rating below.
            if (console::AttributeForeground(AttributeAt(picture, column, kRatingsRow)) !=
                kYellow) {
                faults.push_back({column, kRatingsRow, CellPart::kColour,
                                  "is " +
                                      DescribeAttribute(AttributeAt(picture, column, kRatingsRow)) +
                                      "; the score digits of " + what + " are yellow"});
            }
        }
        // Two digits can hold up to 99, but the scale ends at 10.
        if (digits && score > 10) {
            faults.push_back({scoreColumn, kRatingsRow, CellPart::kGlyph,
                              "a score of " + std::to_string(score) + "/10 in " + what});
        }
        // Five columns from scoreColumn cover the two digits and "/10", so for "Grafix:" the loop
        // runs over columns 4-16, spaces included.
        for (int column = rating.column; column < scoreColumn + 5; ++column) {
            ExpectBackground(picture, column, kRatingsRow, kBlue, what + " on the blue panel",
                             faults);
        }
    }
}

// Unlike the review frame, the lines on rows 7 and 23 run the full 80 columns and have a fixed
// colour as well as a fixed glyph.
void NewsFrameRules(const console::ScreenPicture& picture, std::vector<CellFault>& faults) {
    for (int row = 1; row <= 6; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            ExpectBlank(picture, column, row, "rows 1-6", faults);
        }
    }
    for (int row : {7, 23}) {
        for (int column = 1; column <= console::kColumns; ++column) {
            ExpectText(picture, column, row, std::string(1, static_cast<char>(kHorizontalLine)),
                       "the full-width line", faults);
            ExpectAttribute(picture, column, row, kLightBlue, "the full-width line", faults);
        }
    }
    TextAreaRules(picture, kNewsTextAttribute, faults);
    // kMagazineName is compared byte by byte, so it has to be in CP437. Its colour and the rest of
    // the row are free.
    ExpectText(picture, 1, 24, kMagazineName, "the magazine's name", faults);
}

// The Introduction is a whole page, white on black: no other colour anywhere on it.
void IntroductionRules(const console::ScreenPicture& picture, std::vector<CellFault>& faults) {
    // Glyphs are not checked, so the page's text can change freely as long as all 2000 cells keep
    // the attribute.
    for (int row = 1; row <= console::kRows; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            ExpectAttribute(picture, column, row, kIntroductionAttribute, "the white-on-black page",
                            faults);
        }
    }
}

// Pins the headings' glyphs alone. The comparison is exact, so "members:" with a small m is a
// fault.
void CreditsRules(const console::ScreenPicture& picture, std::vector<CellFault>& faults) {
    ExpectText(picture, 23, 9, "Members:", "the members heading", faults);
    ExpectText(picture, 40, 14, "Sites:", "the sites heading", faults);
}

}  // namespace

// The form is not in the catalogue, so it is tested apart. A name must match exactly.
bool IsKnownPictureName(std::string_view name) {
    if (name == kFormPictureName) return true;
    for (std::string_view known : kCatalogueNames) {
        if (known == name) return true;
    }
    return false;
}

// Columns and rows count from 1. A cell is two bytes, character first and attribute second, so 80
// x 25 cells fill 4000 bytes. There is no range check here; callers keep within 1-80 and 1-25.
uint8_t GlyphAt(const console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2];
}

uint8_t AttributeAt(const console::ScreenPicture& picture, int column, int row) {
    return picture.bytes[console::CellIndex(column, row) * 2 + 1];
}

// Gives exactly one byte per decoded character, so a text keeps its width in cells. Invalid UTF-8
// and characters outside CP437 both become '?'.
std::string ToCp437(std::string_view utf8) {
    std::string out;
    for (const DecodedChar& c : DecodeUtf8(utf8)) {
        // The marker for invalid input is caught first, so it is not looked up as if it were a
        // character.
        const int code = c.code == kInvalidUtf8 ? -1 : console::UnicodeToCp437(c.code);
        out += static_cast<char>(code < 0 ? '?' : code);
    }
    return out;
}

// Reports each wrong cell separately, at its own column. cp437 has to be converted already, one
// byte per cell; UTF-8 would be misaligned after the first character outside ASCII.
void ExpectText(const console::ScreenPicture& picture, int column, int row, std::string_view cp437,
                std::string_view what, std::vector<CellFault>& faults) {
    for (size_t k = 0; k < cp437.size(); ++k) {
        const int at = column + static_cast<int>(k);
        // Text beyond column 80 is ignored, not carried on to the next row.
        if (at > console::kColumns) break;
        const uint8_t glyph = GlyphAt(picture, at, row);
        const auto wanted = static_cast<uint8_t>(cp437[k]);
        if (glyph != wanted) {
            faults.push_back({at, row, CellPart::kGlyph,
                              "shows " + DescribeCp437(glyph) + " where " + std::string(what) +
                                  " has " + DescribeCp437(wanted)});
        }
    }
}

// Compares the whole byte, so foreground, background and the blink bit must all agree.
void ExpectAttribute(const console::ScreenPicture& picture, int column, int row, uint8_t attribute,
                     std::string_view what, std::vector<CellFault>& faults) {
    const uint8_t actual = AttributeAt(picture, column, row);
    if (actual != attribute) {
        faults.push_back({column, row, CellPart::kColour,
                          "is " + DescribeAttribute(actual) + " where " + std::string(what) +
                              " is " + DescribeAttribute(attribute)});
    }
}

// The foreground is free. background also picks the colour's name for the message, so it must be a
// valid index into kColourNames.
void ExpectBackground(const console::ScreenPicture& picture, int column, int row, int background,
                      std::string_view what, std::vector<CellFault>& faults) {
    const uint8_t actual = AttributeAt(picture, column, row);
    if (console::AttributeBackground(actual) != background) {
        faults.push_back({column, row, CellPart::kColour,
                          "is " + DescribeAttribute(actual) + " where " + std::string(what) +
                              " has a " + std::string(kColourNames[background]) + " background"});
    }
}

// Blank means a space on black. The foreground may be anything because a space does not show it,
// and a cell with both a wrong glyph and a wrong background gives two faults.
void ExpectBlank(const console::ScreenPicture& picture, int column, int row, std::string_view what,
                 std::vector<CellFault>& faults) {
    const uint8_t glyph = GlyphAt(picture, column, row);
    if (glyph != kSpace) {
        faults.push_back(
            {column, row, CellPart::kGlyph,
             "shows " + DescribeCp437(glyph) + "; " + std::string(what) + " must be blank"});
    }
    ExpectBackground(picture, column, row, 0, std::string(what) + " (blank)", faults);
}

// Every picture goes through the blink scan, then name selects at most one set of rules. A name
// that matches none gets the blink scan alone, and an empty result means that no fault was found.
std::vector<CellFault> CheckPictureCells(std::string_view name,
                                         const console::ScreenPicture& picture) {
    std::vector<CellFault> faults;
    for (int row = 1; row <= console::kRows; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            // The top bit of the attribute is blink, so 87h fails where 07h passes.
            if (AttributeAt(picture, column, row) & 0x80) {
                faults.push_back({column, row, CellPart::kColour,
                                  "the attribute blinks; no picture uses blink"});
            }
        }
    }
    // The three menus are picked by their position in kCatalogueNames, so reordering that list
    // would apply the rules to the wrong pictures.
    if (name == kCatalogueNames[0]) {
        MainMenuRules(picture, faults);
    } else if (name == kCatalogueNames[1]) {
        // The reviews menu has its labels in light grey on black, 07h; the news menu uses the same
        // rules with 03h.
        SectionMenuRules(picture, content::kReviewRows, 0x07, faults);
    } else if (name == kCatalogueNames[2]) {
        SectionMenuRules(picture, content::kNewsRows, 0x03, faults);
    } else if (name.rfind("ReviewFramePicture", 0) == 0) {
        // Chosen by the start of the name, so all the review frames share these rules whatever
        // follows the prefix.
        ReviewFrameRules(picture, faults);
    } else if (name == "IntroductionPicture") {
        IntroductionRules(picture, faults);
    } else if (name == "CreditsPicture") {
        CreditsRules(picture, faults);
    } else if (name == "NewsFramePicture") {
        NewsFrameRules(picture, faults);
    } else if (name == kFormPictureName) {
        CheckFormCells(picture, faults);
    }
    return faults;
}

}  // namespace content_tool
