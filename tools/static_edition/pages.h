// The pages of the plain edition, each from what its pictures and article say.
#pragma once

#include <string>
#include <vector>

#include "tools/static_edition/edition.h"
#include "tools/static_edition/issue_entries.h"

namespace static_edition {

struct Edition {
    const IssueSources& sources;
    std::vector<IssueEntry> entries;  // in the menus' order
    std::string magazine;             // "The QAX Report #3"
    std::string issueLine;            // "Issue #3 - 10/19/1991"
    std::string readUrl;              // where the edition's folder is published
};

std::string IndexPage(const Edition& edition);
// entry: the place in edition.entries of a review or a news item.
std::string ArticlePage(const Edition& edition, size_t entry);
std::string IntroductionPage(const Edition& edition, size_t entry);
std::string CreditsPage(const Edition& edition, size_t entry);

// Shared by the pages: the trail up to the index, and the links at the foot of a page
// (previous, up, next in the menus' order, and the same screen in the interactive edition).
std::string Trail(const Edition& edition, const IssueEntry& entry);
std::string TurnLinks(const Edition& edition, size_t entry);
// The page's picture as the PC showed it.
std::string Figure(int place, const std::string& alt, const std::string& caption);
// The index's anchor of a section: "index.html#reviews".
std::string SectionAnchor(EntryKind kind);

}  // namespace static_edition
