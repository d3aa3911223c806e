// The issue's pages in the menus' order: the introduction, the nine reviews, the four news items
// and the credits, each with its file, the address of the same screen in the interactive
// edition, and the picture behind it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace static_edition {

// Catalogue places (content/issue_pictures.h) of the pictures the pages show.
constexpr int kTitleScreenPlace = 1;
constexpr int kFirstReviewFramePlace = 4;
constexpr int kIntroductionPlace = 13;
constexpr int kCreditsPlace = 14;
constexpr int kNewsFramePlace = 15;

enum class EntryKind { kIntroduction, kReview, kNews, kCredits };

struct IssueEntry {
    EntryKind kind;
    std::string label;    // the menu's label, UTF-8
    std::string address;  // the interactive edition's: "reviews/d-generation", "credits"
    std::string file;     // this edition's page: "reviews-d-generation.html"
    int article;          // ArticleNumber (1-13), 0 for the introduction and credits
    int picture;          // catalogue place (1-15) of the picture behind it
};

// The interactive edition's word for a label: small letters and digits, every other run of
// characters one '-', none at the ends ("Turbo C++ v3.0" gives "turbo-c-v3-0").
std::string AddressWord(std::string_view label);

// A main-menu label without its line glyphs and spaces ("Game Reviews").
std::string SectionName(int mainEntry);
// The address word of a main-menu entry: "introduction", "reviews", "news", "credits".
std::string SectionWord(EntryKind kind);

std::vector<IssueEntry> IssueEntries();

}  // namespace static_edition
