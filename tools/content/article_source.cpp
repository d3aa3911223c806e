// Reading and checking the article sources.
#include "tools/content/article_source.h"

#include <algorithm>

#include "content/article_store.h"

namespace content_tool {

namespace {

// Turns the UTF-8 text of an article into lines of one byte per character, checks them against the
// article's fixed layout and joins them into padded 80-column text. ParseArticle takes the article
// number from the file name, decodes the lines and passes them to CheckArticleLines, whose faults
// it adds to the caller's problems under the file's name. Faults accumulate, so one run shows them
// together. ArticleText is for an article that came through without problems, as it relies on the
// line length having been checked.
constexpr int kTextFirstColumn = 5;
// As a zero-based index the same number is column 77, which is how the search past the margin uses
// it.
constexpr int kTextLastColumn = 76;
// The fractions' codes in code page 437, the only bytes above 7Eh that an article may hold.
constexpr uint8_t kOneHalf = 0xAB;
constexpr uint8_t kOneQuarter = 0xAC;

// True for an empty line too; a tab is not blank.
bool IsBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

std::string Plural(int n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

// Numbers start at 1 and are not checked here, so callers must have checked the range.
int ArticleLineCount(int articleNumber) {
    return content::kArticleLines[articleNumber - 1];
}

int ArticleTrailingBlankLines(int articleNumber) {
    return articleNumber == 9 ? 13 : 1;
}

// Expects decoded lines: columns are byte positions plus 1 and would drift after a fraction still
// in UTF-8.
std::vector<LineFault> CheckArticleLines(int articleNumber, const std::vector<std::string>& lines) {
    std::vector<LineFault> faults;
    const int count = static_cast<int>(lines.size());
    const int wanted = ArticleLineCount(articleNumber);
    if (count != wanted) {
        // Point at the first line too many, or at the last line when lines are missing.
        faults.push_back({count > wanted ? wanted + 1 : std::max(count, 1), 1,
                          "the article has " + Plural(count, "line") + "; article " +
                              std::to_string(articleNumber) + " has " + Plural(wanted, "line")});
    }
    for (int i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        const int lineNumber = i + 1;
        for (size_t k = 0; k < line.size(); ++k) {
            // Unsigned, or a signed char holding ½ would be negative and fall under the control
            // characters below.
            const auto c = static_cast<uint8_t>(line[k]);
            const int column = static_cast<int>(k) + 1;
            if (c == '\t') {
                faults.push_back({lineNumber, column, "a tab; articles use spaces"});
            } else if ((c < 0x20 || c > 0x7E) && c != kOneHalf && c != kOneQuarter) {
                faults.push_back({lineNumber, column,
                                  "a character outside printable ASCII, one half and one quarter"});
            }
        }
        if (static_cast<int>(line.size()) > content::kLineLength) {
            faults.push_back({lineNumber, content::kLineLength + 1,
                              "the line is " + std::to_string(line.size()) +
                                  " characters long; a line has at most 80"});
        }
        // first counts from 0: an x after three spaces has index 3, so it is reported at column 4.
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && static_cast<int>(first) + 1 < kTextFirstColumn) {
            faults.push_back({lineNumber, static_cast<int>(first) + 1,
                              "text in columns 1-4; text starts at column 5"});
        }
        // Reports where text appears beyond the margin, not where the line ends. Trailing spaces
        // pass, and a line of 76 characters or fewer finds nothing.
        const size_t past = line.find_first_not_of(' ', kTextLastColumn);
        if (past != std::string::npos) {
            faults.push_back({lineNumber, static_cast<int>(past) + 1,
                              "text past column 76 (it ends at column " +
                                  std::to_string(line.find_last_not_of(' ') + 1) +
                                  "); lines are never cut"});
        }
    }
    if (count > 0 && !IsBlank(lines[0])) {
        faults.push_back(
            {1, static_cast<int>(lines[0].find_first_not_of(' ')) + 1, "line 1 must be blank"});
    }
    const int trailing = ArticleTrailingBlankLines(articleNumber);
    for (int i = count - trailing; i < count; ++i) {
        if (i < 1 || IsBlank(lines[i])) continue;
        faults.push_back({i + 1, static_cast<int>(lines[i].find_first_not_of(' ')) + 1,
                          trailing == 1
                              ? std::string("the last line must be blank")
                              : "the last " + std::to_string(trailing) + " lines must be blank"});
    }
    return faults;
}

ArticleSource ParseArticle(const std::string& file, std::string_view text, Problems& problems) {
    ArticleSource article;
    article.file = file;
    // The caller's list may already hold problems of other files, so validity is judged by growth.
    const size_t problemsBefore = problems.size();
    const int number = NumberPrefix(file);
    if (number < 1 || number > content::kArticleCount) {
        problems.push_back({file, 0, 0,
                            "the file name must start with the article number 01-" +
                                std::to_string(content::kArticleCount) + " and '_'"});
        // Without a valid number there is no line count to check against, so nothing more is read.
        return article;
    }
    article.number = number;

    bool endsInNewline = true;
    const std::vector<std::string> raw = SplitLines(text, &endsInNewline);
    for (size_t i = 0; i < raw.size(); ++i) {
        std::string line;
        for (const DecodedChar& c : DecodeUtf8(raw[i])) {
            if (c.code == U'½') {
                line += static_cast<char>(kOneHalf);
            } else if (c.code == U'¼') {
                line += static_cast<char>(kOneQuarter);
            } else if (c.code < 0x80) {
                // Control characters pass through here; CheckArticleLines reports them, tabs with
                // their own message.
                line += static_cast<char>(c.code);
            } else {
                problems.push_back(
                    {file, static_cast<int>(i) + 1, c.column,
                     DescribeCharacter(c.code) + " is not allowed: printable ASCII, ½ and ¼ only"});
                // Holds the column, so that later faults in the line are placed correctly, and is
                // itself allowed, so the character is not reported twice.
                line += '?';
            }
        }
        article.lines.push_back(line);
    }
    if (!endsInNewline) {
        problems.push_back({file, static_cast<int>(raw.size()), 1, "the last line has no newline"});
    }
    for (const LineFault& fault : CheckArticleLines(article.number, article.lines)) {
        problems.push_back({file, fault.line, fault.column, fault.what});
    }
    article.valid = problems.size() == problemsBefore;
    return article;
}

// Lines must be at most 80 characters, or the unsigned subtraction wraps round. A 76-character
// line gets 4 spaces.
std::string ArticleText(const ArticleSource& article) {
    std::string text;
    for (const std::string& line : article.lines) {
        text += line;
        text.append(content::kLineLength - line.size(), ' ');
    }
    return text;
}

}  // namespace content_tool
