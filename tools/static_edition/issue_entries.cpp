// The issue's pages in the menus' order, from the menus' own label tables.
#include "tools/static_edition/issue_entries.h"

#include "content/labels.h"
#include "content/sections.h"
#include "tools/static_edition/screen_text.h"

namespace static_edition {

namespace {

// Lists the issue's pages in menu order and derives each one's names from its menu label.
// IssueEntries puts the introduction first and the credits last, with a row per review and news
// label between them. AddressWord, with IsWordCharacter, makes the word that both the interactive
// address and the file name are built on, so changing it moves both together.
bool IsWordCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string AddressWord(std::string_view label) {
    std::string word;
    bool gap = false;
    for (char c : label) {
        // Lowered by ASCII range, so accented CP437 bytes are not word characters and count as a
        // gap.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (!IsWordCharacter(c)) {
            gap = true;
            continue;
        }
        // The hyphen waits for the next word character: in "D/Generation" the slash sets gap and
        // the g writes "-g", while the trailing "][" of "Desperado ][" writes nothing.
        if (gap && !word.empty()) word += '-';
        gap = false;
        word += c;
    }
    return word;
}

std::string SectionName(int mainEntry) {
    return Utf8FromCp437(WithoutOrnament(content::kMainMenuLabels[mainEntry]));
}

std::string SectionWord(EntryKind kind) {
    switch (kind) {
        case EntryKind::kIntroduction:
            return "introduction";
        case EntryKind::kReview:
            return "reviews";
        case EntryKind::kNews:
            return "news";
        case EntryKind::kCredits:
            return "credits";
    }
    return {};
}

std::vector<IssueEntry> IssueEntries() {
    std::vector<IssueEntry> entries;
    entries.push_back({EntryKind::kIntroduction, SectionName(0), "introduction",
                       "introduction.html", 0, kIntroductionPlace});
    const auto addSection = [&](const content::SectionRows& rows, EntryKind kind) {
        for (size_t k = 0; k < rows.labels.size(); ++k) {
            const std::string label = Utf8FromCp437(rows.labels[k]);
            const std::string word = AddressWord(rows.labels[k]);
            const int article = rows.firstArticle + static_cast<int>(k);
            // Reviews have a frame each, so the ninth (k = 8) gets 4 + 8 = 12; the news items
            // share one frame.
            const int picture = kind == EntryKind::kReview
                                    ? kFirstReviewFramePlace + static_cast<int>(k)
                                    : kNewsFramePlace;
            entries.push_back({kind, label, SectionWord(kind) + "/" + word,
                               SectionWord(kind) + "-" + word + ".html", article, picture});
        }
    };
    addSection(content::kReviewRows, EntryKind::kReview);
    addSection(content::kNewsRows, EntryKind::kNews);
    entries.push_back(
        {EntryKind::kCredits, SectionName(3), "credits", "credits.html", 0, kCreditsPlace});
    return entries;
}

}  // namespace static_edition
