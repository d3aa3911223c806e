// The page's own words, asked of the table the programs are built with.
#include "console/web/page_phrases.h"

// The name of phrase index and its text; null past the end.
extern "C" const char* WebPhraseName(int index) {
    using namespace console::web;
    return index >= 0 && index < kPagePhraseCount ? kPagePhrases[index].name : nullptr;
}

extern "C" const char* WebPhraseText(int index) {
    using namespace console::web;
    return index >= 0 && index < kPagePhraseCount ? kPagePhrases[index].text : nullptr;
}
