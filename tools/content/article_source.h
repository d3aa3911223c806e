// Articles: reading a .txt source into CP437 lines, and the rules every article keeps.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "content/article_store.h"
#include "tools/content/source_text.h"

namespace content_tool {

inline constexpr std::string_view kArticleFiles[content::kArticleCount] = {
    "01_dgeneration.txt",      "02_bloodwych.txt",
    "03_desperado2.txt",       "04_speedball2.txt",
    "05_terminator2.txt",      "06_treehouse.txt",
    "07_spellcasting201.txt",  "08_willy_beamish.txt",
    "09_destination_mars.txt", "10_dos6.txt",
    "11_turbo_cpp3.txt",       "12_wordperfect_win.txt",
    "13_gsi_ehd_teac.txt",
};

// Lines an article needs (the store's count) and the blank lines it ends with.
int ArticleLineCount(int articleNumber);
int ArticleTrailingBlankLines(int articleNumber);

struct LineFault {
    int line, column;  // 1-based
    std::string what;
};

// The content rules over an article's lines as CP437 bytes (any length, so that a source line
// that is too long is reported rather than cut).
std::vector<LineFault> CheckArticleLines(int articleNumber, const std::vector<std::string>& lines);

struct ArticleSource {
    std::string file;
    int number = 0;                  // 1-13 from the file name, 0 when it gives none
    std::vector<std::string> lines;  // CP437, as long as in the file
    bool valid = false;              // no problems: `lines` are exactly the article
};

// Reads and checks an article; the number comes from the file name's NN_ prefix.
ArticleSource ParseArticle(const std::string& file, std::string_view text, Problems& problems);

// The article as the store holds it: every line filled with spaces to 80 characters.
std::string ArticleText(const ArticleSource& article);

}  // namespace content_tool
