// The words a screen reader hears beside the screen's own text, by name, as the page's script
// asks for them through web_phrases.cpp: what the page itself says and shows (the end of the
// program, its file, a repeat) and the words of places, edits and ends (reader_words.h).
#pragma once

#include "console/web/reader_words.h"

namespace console::web {

struct PagePhrase {
    const char* name;
    const char* text;
};
inline constexpr PagePhrase kPagePhrases[] = {
    // Said after words the live line said last, so that a screen reader says them again.
    {"again", ", again"},
    // "issueview has ended", "siteapp has ended with exit code 2".
    {"ended", " has ended"},
    {"endedWithCode", " has ended with exit code "},
    // The end line: "; its file: " before the first file's link, ", " before each other.
    {"itsFile", "; its file: "},
    {"nextFile", ", "},
    {"dotDropped", " (your browser may save it without its leading dot)"},
    {"startAgain", ". Press Enter or tap the screen to start it again."},
    // The end as it is said.
    {"fileBelow", ". Its file is a link below the screen: Tab to it"},
    {"enterAgain", ". Enter starts it again."},
    // What the screens' reading says, for the page's tests to name (each view is a whole
    // literal, so its text ends there).
    {"of", words::kOf.data()},
    {"line", words::kLine.data()},
    {"question", words::kQuestion.data()},
    {"pageHelp", words::kPageHelp.data()},
    {"topOfArticle", words::kTopOfArticle.data()},
    {"endOfArticle", words::kEndOfArticle.data()},
    {"erased", words::kErased.data()},
    {"charactersErased", words::kCharactersErased.data()},
    {"lineErased", words::kLineErased.data()},
    {"nothingToErase", words::kNothingToErase.data()},
    {"ignored", words::kIgnored.data()},
    {"full", words::kFull.data()},
    {"fullMost", words::kFullMost.data()},
};
constexpr int kPagePhraseCount = sizeof(kPagePhrases) / sizeof(kPagePhrases[0]);

}  // namespace console::web
