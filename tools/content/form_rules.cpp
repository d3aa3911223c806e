// The application form's fixed cells: its frame, its labels with their white letters, the
// group's names, and spaces everywhere else, all on black.
#include <array>

#include "tools/content/colours.h"
#include "tools/content/picture_rules.h"

namespace content_tool {

namespace {

// Builds the 80x25 cells that the application form must show and compares a picture with them.
// BuildExpectedForm lays down the frame runs, then the upright edges, the labels and the names on
// row 2, and keeps the table for later calls. The runs must come before the edges, which test for
// cells that are still blank. CheckFormCells then walks the table; a cell that nothing was placed
// in stands for a space on black.
constexpr uint8_t kFrame = 0x08;         // dark grey
constexpr uint8_t kLabel = 0x07;         // light grey
constexpr uint8_t kWhite = 0x0F;         // the marked letters of a label
constexpr uint8_t kGroupName = 0x02;     // green
constexpr uint8_t kGroupInitial = 0x0A;  // light green

// A run of one frame character over columns first-last of a row.
struct FrameRun {
    // Counted from 1 with both ends included: columns 2 to 38 are 37 cells.
    int row, first, last;
    std::string_view glyph;  // UTF-8
};

// Holds the horizontal lines, the corners and the junctions; most of the upright edges are filled
// in by BuildExpectedForm. Columns 40 to 43 of row 3 have no run and so must be blank.
constexpr FrameRun kFrameRuns[] = {
    {1, 1, 1, "┌"},    {1, 2, 38, "─"},   {1, 39, 39, "┬"},  {1, 40, 79, "─"},  {1, 80, 80, "┐"},
    {2, 1, 1, "│"},    {2, 39, 39, "│"},  {2, 80, 80, "│"},  {3, 1, 1, "├"},    {3, 2, 11, "═"},
    {3, 12, 38, "─"},  {3, 39, 39, "┘"},  {3, 44, 44, "┌"},  {3, 45, 79, "─"},  {3, 80, 80, "┤"},
    {8, 44, 44, "├"},  {8, 45, 79, "─"},  {8, 80, 80, "┤"},  {13, 1, 1, "├"},   {13, 2, 43, "─"},
    {13, 44, 44, "┴"}, {13, 45, 79, "─"}, {13, 80, 80, "┤"}, {18, 1, 1, "├"},   {18, 2, 79, "─"},
    {18, 80, 80, "┤"}, {25, 1, 1, "└"},   {25, 2, 79, "─"},  {25, 80, 80, "┘"},
};

// A label: its text, and under it a '^' for every character shown in white.
struct Label {
    int column, row;
    std::string_view text;
    std::string_view white;
};

// Row 19 is one sentence in four labels, because the handle is a shared constant. Its mask is 11
// characters long, so the handle must be too, and it then fills columns 11 to 21, just before the
// colon in 22.
constexpr Label kLabels[] = {
    {2, 4, "Board's Name:", "^           ^"},
    {2, 5, "Real Name/Age:", "^         ^  ^"},
    {2, 6, "Board #:", "^      ^"},
    {2, 7, "Address:", "^      ^"},
    {2, 8, "City, ST/Cntry:", "^     ^  ^    ^"},
    {2, 9, "Modem speed:", "^          ^"},
    {2, 10, "Computer/HD:", "^        ^ ^"},
    {2, 11, "How fast warez:", "^             ^"},
    {2, 12, "Board's Year:", "^           ^"},
    {45, 4, "Home/HQ/Dist. Site/Member:", "^    ^  ^          ^     ^"},
    {45, 5, "1.", "^ "},
    {45, 6, "2.", "^ "},
    {45, 7, "3.", "^ "},
    {45, 9, "SysOp(s)/Co-SysOp(s):", "^       ^^ ^        ^"},
    {45, 10, "1.", "^ "},
    {45, 11, "2.", "^ "},
    {45, 12, "3.", "^ "},
    {2, 14, "Boards on: (Name/#/NUP/SysOp)", "^        ^ ^                ^"},
    {2, 15, "1.", "^ "},
    {2, 16, "2.", "^ "},
    {2, 17, "3.", "^ "},
    {2, 19, "Notes to", "^       "},
    {11, 19, kLeaderHandle, "^    ^     "},
    {22, 19, ":", "^"},
    {24, 19, "(Include reputations, Networks, etc..)", "^                                    ^"},
    {2, 20, ".", "^"},
    {2, 21, ".", "^"},
    {2, 22, ".", "^"},
    {2, 23, ".", "^"},
    {2, 24, ".", "^"},
};

constexpr bool MasksMatchLabels() {
    for (const Label& label : kLabels) {
        if (label.text.size() != label.white.size()) return false;
    }
    return true;
}
// BuildExpectedForm indexes the mask by the text's length, so a shorter mask would be read past
// its end. Here that stops the build.
static_assert(MasksMatchLabels(), "every label has one mark character per letter");

// The defaults describe a cell that nothing was placed in. `what` is a view kept as long as the
// table, so it must point at text that lives on, such as the literals passed here.
struct Expected {
    uint8_t glyph = 0x20;
    uint8_t attribute = 0;
    bool fixed = false;  // false: a space whose colour does not matter, on black
    std::string_view what;
};

using ExpectedForm = std::array<std::array<Expected, console::kColumns + 1>, console::kRows + 1>;

void Place(ExpectedForm& form, int column, int row, uint8_t glyph, uint8_t attribute,
           std::string_view what) {
    // Row and column are used as they are, from 1; the table has an extra row and column 0 for
    // this. A later Place replaces an earlier one.
    Expected& cell = form[row][column];
    cell.glyph = glyph;
    cell.what = what;
    // A space inside a label is only a space on black.
    cell.fixed = glyph != 0x20;
    // Stored for a space too, but CheckFormCells reads it only when the cell is fixed.
    cell.attribute = attribute;
}

// Text whose word initials stand out: the group's names on row 2.
void PlaceName(ExpectedForm& form, int column, int row, std::string_view text, uint8_t body,
               uint8_t initial, std::string_view what) {
    for (size_t k = 0; k < text.size(); ++k) {
        const bool startsWord = k == 0 || text[k - 1] == ' ';
        // With the group's initial colour only a capital counts, so a word like "of" would stay in
        // the body colour. With another colour every word start is marked.
        const bool highlighted =
            startsWord && (initial != kGroupInitial || (text[k] >= 'A' && text[k] <= 'Z'));
        Place(form, column + static_cast<int>(k), row, static_cast<uint8_t>(text[k]),
              highlighted ? initial : body, what);
    }
}

const ExpectedForm& BuildExpectedForm() {
    // Built on the first call and shared from then on; callers get a const reference that stays
    // valid until the program ends.
    static const ExpectedForm form = [] {
        ExpectedForm f{};
        for (const FrameRun& run : kFrameRuns) {
            // A box-drawing character is several bytes in UTF-8 but one in CP437, so the first
            // byte is the whole glyph.
            const uint8_t glyph = static_cast<uint8_t>(ToCp437(run.glyph)[0]);
            for (int column = run.first; column <= run.last; ++column) {
                Place(f, column, run.row, glyph, kFrame, "the frame");
            }
        }
        for (int row = 4; row <= 24; ++row) {
            // These two rows are full-width lines whose ends are already placed.
            if (row == 13 || row == 18) continue;
            // B3h is the upright line. The test for a blank keeps junctions, such as the one in
            // column 80 of row 8.
            if (f[row][1].glyph == 0x20) Place(f, 1, row, 0xB3, kFrame, "the frame");
            if (f[row][80].glyph == 0x20) Place(f, 80, row, 0xB3, kFrame, "the frame");
            // The middle divider ends at row 12. Row 8 is left out by number, as its junction is
            // already in column 44 and this line has no test for a blank.
            if (row <= 12 && row != 8) Place(f, 44, row, 0xB3, kFrame, "the frame");
        }
        for (const Label& label : kLabels) {
            for (size_t k = 0; k < label.text.size(); ++k) {
                Place(f, label.column + static_cast<int>(k), label.row,
                      static_cast<uint8_t>(label.text[k]), label.white[k] == '^' ? kWhite : kLabel,
                      "the label");
            }
        }
        PlaceName(f, 2, 2, kGroupFullName, kGroupName, kGroupInitial, "the group's name");
        const std::string title = std::string(kNetworkName) + " Dist. Site App.";
        // The string may go out of scope afterwards: Place stores its characters as bytes, and the
        // view it keeps is of the literal.
        PlaceName(f, 42, 2, title, kLabel, kWhite, "the form's title");
        return f;
    }();
    return form;
}

}  // namespace

void CheckFormCells(const console::ScreenPicture& picture, std::vector<CellFault>& faults) {
    const ExpectedForm& form = BuildExpectedForm();
    for (int row = 1; row <= console::kRows; ++row) {
        for (int column = 1; column <= console::kColumns; ++column) {
            const Expected& cell = form[row][column];
            const std::string what = cell.what.empty() ? std::string("an empty cell of the form")
                                                       : std::string(cell.what);
            // The glyph is checked in every cell, so a stray character in an empty one is a fault
            // as well.
            ExpectText(picture, column, row, std::string(1, static_cast<char>(cell.glyph)), what,
                       faults);
            if (cell.fixed) {
                ExpectAttribute(picture, column, row, cell.attribute, what, faults);
            } else {
                // Only the background must be black; a space in any foreground colour looks the
                // same.
                ExpectBackground(picture, column, row, 0, what, faults);
            }
        }
    }
}

}  // namespace content_tool
