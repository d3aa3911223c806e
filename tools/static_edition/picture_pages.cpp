// The two pages that are whole pictures on the PC: the introduction (the editor's welcome) and
// the credits (the crew, its roles and its boards), as text read from those pictures.
#include "tools/static_edition/issue_reading.h"
#include "tools/static_edition/page_html.h"
#include "tools/static_edition/pages.h"

namespace static_edition {

// Turns the introduction and credits pictures into text pages. Both functions take the entry's
// place in edition.entries, read the picture that entry names, and build head, trail, article,
// figure and turn links in that order. The index must be in range, and it must point to the
// matching kind, since the readers look at fixed rows and columns and the kind is not checked.
std::string IntroductionPage(const Edition& edition, size_t entry) {
    const IssueEntry& here = edition.entries[entry];
    const Introduction introduction = ReadIntroduction(*edition.sources.pictures[here.picture]);
    std::string opening;
    // Only the first two paragraphs feed the description, and Description may shorten them
    // further; the body below prints them all.
    for (size_t i = 0; i < introduction.paragraphs.size() && i < 2; ++i) {
        opening += (i == 0 ? "" : " ") + introduction.paragraphs[i];
    }
    PageHead head{here.label + " \xC2\xB7 " + edition.magazine, Description(opening),
                  edition.readUrl + here.file};
    std::string out = PageStart(head) + Trail(edition, here) + "<main>\n<article>\n<h1>" +
                      Escape(here.label) + "</h1>\n<div class=\"text\">\n";
    for (const std::string& paragraph : introduction.paragraphs) {
        out += "<p>" + Escape(paragraph) + "</p>\n";
    }
    out += "<p class=\"signature\">" + Escape(introduction.signature) + "</p>\n</div>\n";
    out += Figure(here.picture,
                  "The introduction on the PC: the same welcome in white on black, under a title "
                  "line with the magazine's name, the issue and its date.",
                  "The introduction as the PC shows it.");
    out += "</article>\n</main>\n" + TurnLinks(edition, entry);
    return out + PageEnd();
}

// ReadCredits has already split members, roles and sites, so this function only lays them out:
// members as a list, roles as term and description, sites as a table with the board as row
// heading.
std::string CreditsPage(const Edition& edition, size_t entry) {
    const IssueEntry& here = edition.entries[entry];
    const Credits credits = ReadCredits(*edition.sources.pictures[here.picture]);
    // Kept raw for the description, where PageStart escapes it; the visible list escapes each name
    // on its own.
    std::string names;
    for (const std::string& member : credits.members) {
        names += (names.empty() ? "" : ", ") + member;
    }
    // Reads as "heading. Members: A, B." before shortening, so a long crew list is cut at a space
    // and ends in dots.
    PageHead head{here.label + " \xC2\xB7 " + edition.magazine,
                  Description(credits.heading + ". " + credits.membersHeading + ": " + names + "."),
                  edition.readUrl + here.file};
    std::string out = PageStart(head) + Trail(edition, here) + "<main>\n<article>\n<h1>" +
                      Escape(here.label) + "</h1>\n<p class=\"crew\">" + Escape(credits.heading) +
                      "</p>\n";
    out += "<h2>" + Escape(credits.membersHeading) + "</h2>\n<ul class=\"members\">\n";
    for (const std::string& member : credits.members)
        out += "<li>" + Escape(member) + "</li>\n";
    out += "</ul>\n<dl class=\"facts\">\n";
    for (const Role& role : credits.roles) {
        // who may hold several names, which ReadCredits has already joined with commas.
        out += "<dt>" + Escape(role.role) + "</dt><dd>" + Escape(role.who) + "</dd>\n";
    }
    out += "</dl>\n<h2>" + Escape(credits.sitesHeading) + "</h2>\n<table class=\"sites\">\n";
    for (const Site& site : credits.sites) {
        out += "<tr><th scope=\"row\">" + Escape(site.board) + "</th><td>" + Escape(site.kind) +
               "</td></tr>\n";
    }
    out += "</table>\n";
    // The alternative text says "as listed above", so the figure has to stay below the lists and
    // the table.
    out += Figure(here.picture,
                  "The credits on the PC: CREDITS in large cyan block letters, at the left a "
                  "drawing of a cyan and red star over the letters QAX, and beside it the crew, "
                  "its roles and its boards as listed above.",
                  "The credits as the PC shows them.");
    out += "</article>\n</main>\n" + TurnLinks(edition, entry);
    return out + PageEnd();
}

}  // namespace static_edition
