// Reading an article's pager lines as a document.
#include "tools/static_edition/article_layout.h"

#include "tools/static_edition/screen_text.h"

namespace static_edition {

namespace {

// An empty line counts as blank too, since the search then finds nothing. Only spaces are skipped,
// so a line holding a tab is not blank.
bool IsBlank(const std::string& line) {
    return line.find_first_not_of(' ') == std::string::npos;
}

// The first character must stand exactly at the indent: a line set deeper is not body text, and it
// makes its whole group a kept block.
bool IsBodyLine(const std::string& line) {
    return line.find_first_not_of(' ') == static_cast<size_t>(kBodyIndent);
}

bool IsRule(const std::string& text) {
    // The length test comes first, so text[0] is read only when it exists. "---" is a rule; "--"
    // and "-=-" are not.
    return text.size() >= 3 && text.find_first_not_of(text[0]) == std::string::npos &&
           (text[0] == '-' || text[0] == '=' || text[0] == '_');
}

// Looks at ASCII only: the bytes of a multi-byte UTF-8 character never match, so an accented
// letter alone does not count.
bool HasLetterOrDigit(std::string_view text) {
    for (char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            return true;
        }
    }
    return false;
}

// The groups of non-blank lines between blank lines.
std::vector<std::vector<std::string>> Groups(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> groups;
    // A group is started by the first non-blank line after a gap, so runs of blank lines add no
    // empty groups and groups.back() is always there to append to.
    bool open = false;
    for (const std::string& line : lines) {
        if (IsBlank(line)) {
            open = false;
            continue;
        }
        if (!open) groups.emplace_back();
        open = true;
        groups.back().push_back(line);
    }
    return groups;
}

}  // namespace

// Sorts each group by its indents. The first group becomes the title if any of its lines is off
// the body indent; otherwise it is a block like the rest and the title stays empty. Later groups
// are always blocks, kept line by line when one of their lines is off the indent.
ArticleLayout LayOutArticle(const std::vector<std::string>& lines) {
    ArticleLayout layout;
    const std::vector<std::vector<std::string>> groups = Groups(lines);
    for (size_t g = 0; g < groups.size(); ++g) {
        bool body = true;
        for (const std::string& line : groups[g])
            body = body && IsBodyLine(line);
        if (g == 0 && !body) {
            for (const std::string& line : groups[g]) {
                const std::string text = TrimSpaces(line);
                // The rule test runs on the trimmed CP437 text, before conversion, where one byte
                // is one character.
                layout.title.push_back({Utf8FromCp437(text), IsRule(text)});
            }
            continue;
        }
        ArticleBlock block{!body, {}};
        for (const std::string& line : groups[g]) {
            // A kept block keeps its own spaces after the shared indent.
            std::string text = body ? TrimSpaces(line) : line.substr(kBodyIndent);
            // For text of spaces alone the search gives npos, and npos + 1 wraps to 0, so the
            // whole text is erased.
            text.erase(text.find_last_not_of(' ') + 1);
            block.lines.push_back(Utf8FromCp437(text));
        }
        layout.blocks.push_back(std::move(block));
    }
    return layout;
}

std::string JoinedText(const ArticleBlock& block) {
    std::string text;
    for (const std::string& line : block.lines) {
        if (!text.empty()) text += ' ';
        text += line;
    }
    return CollapseSpaces(text);
}

// Splits off what stands before the first space and after the last one, if neither has a letter or
// digit. "* Big News *" gives "* ", "Big News" and " *": the outer parts keep their spaces, so the
// three joined are the title again. In "Big News *" the first part has letters, so the title stays
// whole.
TitleParts SplitTitleOrnament(const std::string& title) {
    const size_t firstSpace = title.find(' ');
    const size_t lastSpace = title.rfind(' ');
    // With no space, or just one, there is no middle part between two ornaments.
    if (firstSpace == std::string::npos || firstSpace == lastSpace) return {"", title, ""};
    const std::string_view before(title.data(), firstSpace + 1);
    const std::string_view after(title.data() + lastSpace, title.size() - lastSpace);
    if (HasLetterOrDigit(before) || HasLetterOrDigit(after)) return {"", title, ""};
    return {std::string(before), title.substr(firstSpace + 1, lastSpace - firstSpace - 1),
            std::string(after)};
}

}  // namespace static_edition
