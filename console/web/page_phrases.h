// What the page itself says and shows, beside what the program's screens say (screen_reading.h):
// the end of the program, its file, a repeat. By name, as the page's script asks for them
// through web_phrases.cpp.
#pragma once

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
};
constexpr int kPagePhraseCount = sizeof(kPagePhrases) / sizeof(kPagePhrases[0]);

}  // namespace console::web
