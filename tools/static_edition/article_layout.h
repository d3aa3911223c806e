// An article's 80-column pager lines read as a document: the centred title lines at its head,
// then its paragraphs, each the run of lines between blank lines joined into one text that a
// browser reflows, and any block whose lines the PC lays out by hand (centred, indented) kept
// line for line.
#pragma once

#include <string>
#include <vector>

namespace static_edition {

// Where the pager's body text starts: four spaces, then the first word in column 5.
constexpr int kBodyIndent = 4;

struct TitleLine {
    std::string text;  // UTF-8, without its centring spaces
    bool rule;         // a line of one repeated character under the title ("-----")
};

struct ArticleBlock {
    bool kept;                       // lines laid out by hand: shown line for line
    std::vector<std::string> lines;  // UTF-8, without the indent; spaces inside kept as they are
};

struct ArticleLayout {
    std::vector<TitleLine> title;
    std::vector<ArticleBlock> blocks;
};

// lines: the article's CP437 lines as the source holds them.
ArticleLayout LayOutArticle(const std::vector<std::string>& lines);

// A paragraph's lines as one text: joined by a space, the justification's extra spaces dropped.
std::string JoinedText(const ArticleBlock& block);

// The title's words apart from its ornament: "-=[ D/GENERATION ]=-" gives the ornament
// "-=[ " before and " ]=-" after, which a reader need not hear.
struct TitleParts {
    std::string before, words, after;
};
TitleParts SplitTitleOrnament(const std::string& title);

}  // namespace static_edition
