// The issue's index: its title and date, the introduction's opening, the two sections with
// their entries in the menus' order, and the credits.
#include "tools/static_edition/issue_reading.h"
#include "tools/static_edition/page_html.h"
#include "tools/static_edition/pages.h"

namespace static_edition {

namespace {

// Builds the index page as one HTML string, from the edition's entries and from words read out of
// the introduction, review and credits pictures. IndexPage takes the first entry for the
// introduction and the last for the credits, so the entries must not be empty and must keep the
// order IssueEntries gives them. SectionList fills the middle by picking entries of one kind.
// Words from pictures and labels stay raw until they are appended to markup, where Escape, Link or
// PageStart escapes them once.
constexpr size_t kOpeningParagraphs = 2;

// kind picks the entries and the section's id, while mainEntry picks the heading from the main
// menu's labels; the two are not checked against each other, so callers must pass a matching pair,
// as kReview with 1 and kNews with 2.
std::string SectionList(const Edition& edition, EntryKind kind, int mainEntry) {
    const std::string word = SectionWord(kind);
    std::string out = "<section id=\"" + word + "\" aria-labelledby=\"" + word + "-heading\">\n" +
                      "<h2 id=\"" + word + "-heading\">" + Escape(SectionName(mainEntry)) +
                      "</h2>\n<ol class=\"entries\">\n";
    for (const IssueEntry& entry : edition.entries) {
        if (entry.kind != kind) continue;
        out += "<li>" + Link(entry.file, entry.label);
        if (kind == EntryKind::kReview) {
            // FieldValue matches the label exactly and returns an empty string for a missing one,
            // so a renamed label leaves a blank in the list and raises no error.
            const ReviewFacts facts = ReadReviewFacts(*edition.sources.pictures[entry.picture]);
            out += " <span class=\"about\">" + Escape(FieldValue(facts.facts, "Publisher")) +
                   " \xC2\xB7 Overall " + Escape(FieldValue(facts.scores, "Overall")) + "</span>";
        }
        out += "</li>\n";
    }
    return out + "</ol>\n</section>\n";
}

}  // namespace

std::string IndexPage(const Edition& edition) {
    const IssueEntry& first = edition.entries.front();
    const IssueEntry& last = edition.entries.back();
    const Introduction introduction = ReadIntroduction(*edition.sources.pictures[first.picture]);
    const Credits credits = ReadCredits(*edition.sources.pictures[last.picture]);
    std::string opening;
    // Joined unescaped, because Description counts bytes and PageStart escapes the result;
    // escaping here as well would turn & into &amp;amp;.
    for (size_t i = 0; i < introduction.paragraphs.size() && i < kOpeningParagraphs; ++i) {
        opening += (i == 0 ? "" : " ") + introduction.paragraphs[i];
    }
    PageHead head{edition.magazine + " \xC2\xB7 " + edition.issueLine, Description(opening),
                  edition.readUrl + "index.html"};

    std::string out = PageStart(head) + "<main>\n<h1>" + Escape(edition.magazine) + "</h1>\n";
    // Goes into the attribute without Escape, since IsoDate returns digits and hyphens or nothing.
    const std::string date = IsoDate(edition.issueLine);
    out += "<p class=\"issue\"><time datetime=\"" + date + "\">" + Escape(edition.issueLine) +
           "</time></p>\n";
    out += "<p class=\"other-edition\">" + Link("../index.html", "The interactive edition") +
           ": the issue as it ran on the PC, its menus and pager in your browser.</p>\n";
    out += "<figure>\n<img src=\"" + PictureFile(kTitleScreenPlace) +
           "\" width=\"720\" height=\"400\" alt=\"The title screen on the PC: the magazine's "
           "logo in red and in blue block letters, the main menu (" +
           Escape(SectionName(0) + ", " + SectionName(1) + ", " + SectionName(2) + ", " +
                  SectionName(3)) +
           ") and " + Escape(edition.issueLine) + ".\">\n</figure>\n";

    out +=
        "<section id=\"introduction\" aria-labelledby=\"introduction-heading\">\n"
        "<h2 id=\"introduction-heading\">" +
        Link(first.file, first.label) + "</h2>\n";
    for (size_t i = 0; i < introduction.paragraphs.size() && i < kOpeningParagraphs; ++i) {
        out += "<p>" + Escape(introduction.paragraphs[i]) + "</p>\n";
    }
    out += "<p>" + Link(first.file, "The whole introduction") + "</p>\n</section>\n";
    out += SectionList(edition, EntryKind::kReview, 1);
    out += SectionList(edition, EntryKind::kNews, 2);
    out +=
        "<section id=\"credits\" aria-labelledby=\"credits-heading\">\n"
        "<h2 id=\"credits-heading\">" +
        Link(last.file, last.label) + "</h2>\n<p>" + Escape(credits.heading) + "</p>\n<p>" +
        Escape(credits.membersHeading) + ":";
    // The heading above ends in a colon, so the first name follows a space and later ones a comma:
    // "Members: A, B."
    for (size_t i = 0; i < credits.members.size(); ++i) {
        out += (i == 0 ? " " : ", ") + Escape(credits.members[i]);
    }
    out += ".</p>\n</section>\n</main>\n";
    return out + PageEnd();
}

}  // namespace static_edition
