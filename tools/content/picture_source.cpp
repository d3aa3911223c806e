// Parsing and writing the .pic source format.
#include "tools/content/picture_source.h"

#include <cstdio>
#include <map>

#include "console/cp437/cp437.h"
#include "tools/content/colours.h"

namespace content_tool {

namespace {

// Converts between .pic text and a ScreenPicture in both directions. ParsePicture splits the text
// into lines and hands each one to the reader for the current section; the readers share one
// PictureReader, which holds the section, the legend and the row counts. Glyph rows fill the even
// bytes of the picture and colour rows the odd ones, the colours by way of the legend, so the
// legend has to come first. Problems are collected, not thrown, so one run can report many.
// FormatPicture goes the other way and picks legend keys that the parser accepts.
bool IsLegendKey(char c) {
    return c > ' ' && c <= '~' && c != '|';
}

// Takes either case and gives -1 for anything else, so callers can test for a negative result
// before using the value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strips the end of the line only. Leading blanks stay, so an indented keyword is not recognised
// as one.
std::string Trimmed(std::string_view line) {
    size_t end = line.size();
    while (end > 0 && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return std::string(line.substr(0, end));
}

// The characters between the two '|' marks of a row, or a problem.
bool RowCells(const std::string& file, int lineNumber, std::string_view line,
              std::vector<DecodedChar>& cells, Problems& problems) {
    // Decoding first makes the count one per character, not per byte: a box-drawing glyph takes
    // three bytes in UTF-8 but fills one cell.
    std::vector<DecodedChar> chars = DecodeUtf8(line);
    if (chars.empty() || chars.front().code != U'|') {
        problems.push_back({file, lineNumber, 1, "a row must start with '|'"});
        return false;
    }
    // A lone '|' is both first and last character, so the size test is what stops it from passing
    // as a complete row.
    if (chars.size() < 2 || chars.back().code != U'|') {
        problems.push_back(
            {file, lineNumber, static_cast<int>(chars.size()), "a row must end with '|'"});
        return false;
    }
    // Only the outer marks are dropped. A '|' between them is an ordinary cell.
    cells.assign(chars.begin() + 1, chars.end() - 1);
    // Character 1 is the opening mark and 2 to 81 are the cells. A row that is too long is
    // reported at 82, where the closing mark belongs; a short one at its closing mark, so 78 cells
    // give column 80.
    if (static_cast<int>(cells.size()) != console::kColumns) {
        const int column = static_cast<int>(cells.size()) > console::kColumns
                               ? console::kColumns + 2
                               : static_cast<int>(chars.size());
        problems.push_back(
            {file, lineNumber, column,
             "the row has " + std::to_string(cells.size()) + " cells; a row has exactly 80"});
        return false;
    }
    return true;
}

// Reading only moves forward through these. kDone swallows the rest of the file after a line that
// makes further reading pointless.
enum class Section { kHeader, kLegend, kGlyphs, kColours, kDone };

// Where the reading of one file has got to.
struct PictureReader {
    // Both references belong to the caller, so a reader must not outlive the source and problem
    // list it was built with.
    PictureSource& source;
    Problems& problems;
    Section section = Section::kHeader;
    bool sawLegend = false;
    std::map<char, uint8_t> legend{};
    std::map<char, int> legendLine{};
    // Counts the rows met, including malformed ones, and doubles as the index of the next row.
    int glyphRows = 0;
    int colourRows = 0;

    void Report(int line, int column, std::string what) {
        problems.push_back({source.file, line, column, std::move(what)});
    }
};

void ReadNameLine(PictureReader& reader, int lineNumber, const std::string& word) {
    // The test is on the name, not on nameLine, so a real name may still follow a name line that
    // was left empty.
    if (!reader.source.name.empty()) {
        reader.Report(lineNumber, 1, "a second name line");
        return;
    }
    size_t start = 4;
    while (start < word.size() && word[start] == ' ')
        ++start;
    reader.source.name = word.substr(start);
    // Set even when the name turns out empty, so that ReportUnfinished does not report the same
    // gap again.
    reader.source.nameLine = lineNumber;
    if (reader.source.name.empty()) reader.Report(lineNumber, 5, "the name is missing");
}

// A legend entry: key, space, two hex digits, optional description.
void ReadLegendEntry(PictureReader& reader, int lineNumber, const std::string& word) {
    // The caller has already skipped empty lines, so there is a first character to read.
    const char key = word[0];
    if (!IsLegendKey(key)) {
        reader.Report(lineNumber, 1, "a legend key is a printable character other than '|'");
        return;
    }
    // The length test comes first and guards the indexing after it. "b 1F" and "b 1F  text" pass;
    // "b 1F0" fails because a description must be set off by a space.
    if (word.size() < 4 || word[1] != ' ' || HexDigit(word[2]) < 0 || HexDigit(word[3]) < 0 ||
        (word.size() > 4 && word[4] != ' ')) {
        reader.Report(lineNumber, 3, "a legend entry is a key, a space and two hex digits");
        return;
    }
    const int attribute = HexDigit(word[2]) * 16 + HexDigit(word[3]);
    // Bit 7 is the blink bit, which leaves backgrounds 0 to 7. For example "1F" gives 1 * 16 + 15
    // = 31 and is accepted, while "9F" gives 159 and is refused.
    if (attribute >= 0x80) {
        reader.Report(lineNumber, 3,
                      "attribute " + word.substr(2, 2) + "h blinks; blink is refused");
        return;
    }
    // The first entry for a key stays in force; the repeat is reported and dropped.
    if (reader.legend.count(key)) {
        reader.Report(lineNumber, 1,
                      std::string("key '") + key + "' is already in the legend (line " +
                          std::to_string(reader.legendLine[key]) + ")");
        return;
    }
    reader.legend[key] = static_cast<uint8_t>(attribute);
    reader.legendLine[key] = lineNumber;
}

// The name and legend lines, up to "glyphs".
void ReadHeaderLine(PictureReader& reader, int lineNumber, const std::string& word) {
    // Lines starting with '#' are comments here, so '#' cannot serve as a key in a legend entry.
    if (word.empty() || word.front() == '#') return;
    // Keywords can be tested before legend entries without a clash, because an entry has a space
    // as its second character. The check on word[4] keeps longer words such as "names" out.
    if (word.rfind("name", 0) == 0 && (word.size() == 4 || word[4] == ' ')) {
        ReadNameLine(reader, lineNumber, word);
    } else if (word == "legend") {
        if (reader.sawLegend) reader.Report(lineNumber, 1, "a second legend line");
        reader.sawLegend = true;
        reader.section = Section::kLegend;
    } else if (word == "glyphs") {
        if (!reader.sawLegend) reader.Report(lineNumber, 1, "no legend before glyphs");
        // Moves on even when the legend is missing, so the glyph rows still get checked.
        reader.section = Section::kGlyphs;
    } else if (reader.section == Section::kHeader) {
        reader.Report(lineNumber, 1, "expected 'name', 'legend' or 'glyphs', found '" + word + "'");
    } else {
        ReadLegendEntry(reader, lineNumber, word);
    }
}

void ReadGlyphLine(PictureReader& reader, int lineNumber, std::string_view line,
                   const std::string& word) {
    // With all rows in, the very next line must be "colours"; even a blank line ends the reading
    // here.
    if (reader.glyphRows == console::kRows) {
        if (word == "colours") {
            reader.section = Section::kColours;
        } else {
            reader.Report(lineNumber, 1, "expected 'colours' after the 25 glyph rows");
            reader.section = Section::kDone;
        }
        return;
    }
    // Too few glyph rows do not stop the reading: the colour rows are still checked against the
    // legend.
    if (word == "colours") {
        reader.Report(lineNumber, 1,
                      "only " + std::to_string(reader.glyphRows) + " glyph rows; a picture has 25");
        reader.glyphRows = console::kRows;
        reader.section = Section::kColours;
        return;
    }
    // The row is counted before it is checked, so a malformed row keeps its place and the rows
    // below it do not shift up.
    const int row = reader.glyphRows++;
    reader.source.glyphLines[row] = lineNumber;
    std::vector<DecodedChar> cells;
    // Takes the untrimmed line, so blanks after the closing '|' make the row fail.
    if (!RowCells(reader.source.file, lineNumber, line, cells, reader.problems)) return;
    for (int c = 0; c < console::kColumns; ++c) {
        const DecodedChar& cell = cells[c];
        const int code = cell.code == kInvalidUtf8 ? -1 : console::UnicodeToCp437(cell.code);
        if (code < 0) {
            reader.Report(lineNumber, cell.column,
                          DescribeCharacter(cell.code) + " has no CP437 code");
            continue;
        }
        // Each cell is two bytes, glyph then attribute. Row 1, column 2 (both from 0) is cell 82,
        // so its glyph is byte 164 and its attribute byte 165.
        reader.source.picture.bytes[(row * console::kColumns + c) * 2] = static_cast<uint8_t>(code);
    }
}

void ReadColourLine(PictureReader& reader, int lineNumber, std::string_view line,
                    const std::string& word) {
    if (reader.colourRows == console::kRows) {
        // Blank lines after the last colour row are accepted. Other text is reported once, then
        // the rest is ignored.
        if (!word.empty()) {
            reader.Report(lineNumber, 1, "text after the 25 colour rows");
            reader.section = Section::kDone;
        }
        return;
    }
    const int row = reader.colourRows++;
    reader.source.colourLines[row] = lineNumber;
    std::vector<DecodedChar> cells;
    if (!RowCells(reader.source.file, lineNumber, line, cells, reader.problems)) return;
    for (int c = 0; c < console::kColumns; ++c) {
        const DecodedChar& cell = cells[c];
        // The range test must come before the narrowing: U+0141 cut to one byte would be 41h and
        // pass for the key 'A'.
        const bool asciiKey = cell.code < 0x80 && IsLegendKey(static_cast<char>(cell.code));
        const auto found =
            asciiKey ? reader.legend.find(static_cast<char>(cell.code)) : reader.legend.end();
        if (found == reader.legend.end()) {
            reader.Report(lineNumber, cell.column,
                          "colour key " + DescribeCharacter(cell.code) + " is not in the legend");
            continue;
        }
        reader.source.picture.bytes[(row * console::kColumns + c) * 2 + 1] = found->second;
    }
}

// What is missing when the file ends.
void ReportUnfinished(PictureReader& reader, int lastLine) {
    // Both tests are needed: a name line without a name has been reported already and has set
    // nameLine.
    if (reader.source.name.empty() && reader.source.nameLine == 0) {
        reader.Report(1, 1, "no name line");
    }
    // kDone has no branch here, because the step that set it has already reported a problem.
    if (reader.section == Section::kHeader || reader.section == Section::kLegend) {
        reader.Report(lastLine, 1, "no glyphs section");
    } else if (reader.section == Section::kGlyphs) {
        reader.Report(
            lastLine, 1,
            reader.glyphRows < console::kRows
                ? "only " + std::to_string(reader.glyphRows) + " glyph rows; a picture has 25"
                : "no colours section");
    } else if (reader.section == Section::kColours && reader.colourRows < console::kRows) {
        reader.Report(
            lastLine, 1,
            "only " + std::to_string(reader.colourRows) + " colour rows; a picture has 25");
    }
}

}  // namespace

PictureSource ParsePicture(const std::string& file, std::string_view text, Problems& problems) {
    PictureSource source;
    source.file = file;
    // The list may already hold problems from elsewhere, so success is judged by whether it grew,
    // not by whether it is empty.
    const size_t problemsBefore = problems.size();
    bool endsInNewline = true;
    const std::vector<std::string> rawLines = SplitLines(text, &endsInNewline);
    PictureReader reader{source, problems};
    for (size_t index = 0; index < rawLines.size(); ++index) {
        const int lineNumber = static_cast<int>(index) + 1;
        std::string_view line = rawLines[index];
        // Accepts CRLF files. A '\r' left in place would stand after the closing '|' and make
        // every row fail.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string word = Trimmed(line);
        switch (reader.section) {
            case Section::kHeader:
            case Section::kLegend:
                ReadHeaderLine(reader, lineNumber, word);
                break;
            case Section::kGlyphs:
                ReadGlyphLine(reader, lineNumber, line, word);
                break;
            case Section::kColours:
                ReadColourLine(reader, lineNumber, line, word);
                break;
            case Section::kDone:
                break;
        }
    }
    const int lastLine = static_cast<int>(rawLines.size());
    ReportUnfinished(reader, lastLine);
    if (!endsInNewline) problems.push_back({file, lastLine, 1, "the last line has no newline"});
    // Any problem counts, even a missing final newline, so a complete source is one that parsed
    // without a single report.
    source.complete = problems.size() == problemsBefore;
    return source;
}

// Column and row count from 1 and must lie on the screen. The result points at the glyph or colour
// row as recorded during parsing, so the source should come from ParsePicture.
Problem CellProblem(const PictureSource& source, int column, int row, CellPart part,
                    std::string what) {
    const auto& lines = part == CellPart::kGlyph ? source.glyphLines : source.colourLines;
    // The first character of a row is its '|' mark, so cell c is character c + 1.
    return {source.file, lines[row - 1], column + 1,
            "cell (" + std::to_string(column) + ", " + std::to_string(row) + "): " + what};
}

std::string FormatPicture(std::string_view name, const console::ScreenPicture& picture) {
    // Attributes on black take a key that reads as their colour; the rest take the next free
    // key. A picture with more attributes than there are keys cannot be written (the caller
    // checks CountAttributes first).
    constexpr std::string_view kBlackKeys = "kbgcrmywKBGCRMYW";
    // Leaves out '#', which would start a comment, '|', which marks row ends, and the letters of
    // kBlackKeys.
    constexpr std::string_view kSpareKeys =
        "0123456789adefhijlnopqstuvxzADEFHIJLNOPQSTUVXZ!$%&*+-=?@^~/\\<>()[]{}.,:;'\"`_";
    std::map<uint8_t, char> keyOf;
    // This pass must finish before other attributes get keys, or one of them could take a letter
    // that a colour on black needs. Attribute 0Eh, for example, takes kBlackKeys[14], 'Y'.
    for (int cell = 0; cell < console::kCells; ++cell) {
        const uint8_t attribute = picture.bytes[cell * 2 + 1];
        if (attribute < 0x10) keyOf[attribute] = kBlackKeys[attribute];
    }
    std::string used;
    for (const auto& entry : keyOf)
        used += entry.second;
    // The black letters come last, so those the picture leaves unused serve as a reserve once the
    // spare keys run out.
    const std::string pool = std::string(kSpareKeys) + std::string(kBlackKeys);
    for (int cell = 0; cell < console::kCells; ++cell) {
        const uint8_t attribute = picture.bytes[cell * 2 + 1];
        if (keyOf.count(attribute)) continue;
        // Keys go out in order of first appearance: the first attribute with a coloured background
        // gets '0', the next new one '1'.
        const size_t free = pool.find_first_not_of(used);
        const char key = free == std::string::npos ? '?' : pool[free];
        keyOf[attribute] = key;
        used += key;
    }

    std::string out = "name " + std::string(name) + "\nlegend\n";
    // The map is ordered, so the legend lists attributes in rising order whatever the order of the
    // cells.
    for (const auto& [attribute, key] : keyOf) {
        // Room for 56 characters of description. A longer one would be cut and lose the newline
        // that separates it from the next entry.
        char line[64];
        std::snprintf(line, sizeof line, "%c %02X  %s\n", key, attribute,
                      DescribeAttribute(attribute).c_str());
        out += line;
    }
    out += "glyphs\n";
    for (int row = 0; row < console::kRows; ++row) {
        out += '|';
        for (int c = 0; c < console::kColumns; ++c) {
            AppendUtf8(out,
                       console::Cp437ToUnicode(picture.bytes[(row * console::kColumns + c) * 2]));
        }
        out += "|\n";
    }
    out += "colours\n";
    for (int row = 0; row < console::kRows; ++row) {
        out += '|';
        for (int c = 0; c < console::kColumns; ++c) {
            // Every attribute in the picture got a key above, so this lookup adds no entries.
            out += keyOf[picture.bytes[(row * console::kColumns + c) * 2 + 1]];
        }
        out += "|\n";
    }
    return out;
}

}  // namespace content_tool
