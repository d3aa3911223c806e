// A review's or a news item's page: its title as the heading, a review's facts and scores as
// terms, the text in its paragraphs, the frame picture, and the links to the pages around it.
#include "tools/static_edition/article_layout.h"
#include "tools/static_edition/issue_reading.h"
#include "tools/static_edition/page_html.h"
#include "tools/static_edition/pages.h"

namespace static_edition {

namespace {

// Builds the HTML page of one review or news item. ArticlePage lays the article's lines out once,
// and the helpers each turn a part of that layout into markup: the title into the heading, the
// blocks into the text, and the first reflowed paragraph into the page's description. For a review
// it also reads facts and scores from the frame picture and uses them in the description, the term
// lists and the picture's alternative text. The helpers escape the text they are given, so it
// reaches them plain.
std::string Heading(const ArticleLayout& layout, const std::string& fallback) {
    // An article without title lines still gets a heading, made from the entry's label.
    if (layout.title.empty()) return "<h1>" + Escape(fallback) + "</h1>\n";
    std::string out = "<h1 class=\"title\">";
    for (const TitleLine& line : layout.title) {
        // A row of dashes means nothing when read aloud, so it stays visible but is hidden from
        // screen readers.
        if (line.rule) {
            out += "<span class=\"rule\" aria-hidden=\"true\">" + Escape(line.text) + "</span>";
            continue;
        }
        const TitleParts parts = SplitTitleOrnament(line.text);
        out += "<span class=\"line\">";
        // The ornament carries its own spaces ("-=[ "), so the words outside the hidden spans have
        // none at their ends. A plain title has both parts empty and gets no empty spans.
        if (!parts.before.empty()) {
            out += "<span aria-hidden=\"true\">" + Escape(parts.before) + "</span>";
        }
        out += Escape(parts.words);
        if (!parts.after.empty()) {
            out += "<span aria-hidden=\"true\">" + Escape(parts.after) + "</span>";
        }
        out += "</span>";
    }
    return out + "</h1>\n";
}

// className goes into the attribute as it is, without Escape, so pass a fixed class name.
std::string Terms(const std::vector<Field>& fields, const std::string& className) {
    std::string out = "<dl class=\"" + className + "\">\n";
    for (const Field& field : fields) {
        out += "<dt>" + Escape(field.label) + "</dt><dd>" + Escape(field.value) + "</dd>\n";
    }
    return out + "</dl>\n";
}

std::string Text(const ArticleLayout& layout) {
    std::string out = "<div class=\"text\">\n";
    for (const ArticleBlock& block : layout.blocks) {
        if (!block.kept) {
            out += "<p>" + Escape(JoinedText(block)) + "</p>\n";
            continue;
        }
        // Laid out by hand on the PC: line for line, spaces kept.
        out += "<p class=\"kept\">";
        for (size_t i = 0; i < block.lines.size(); ++i) {
            // The break goes before each line but the first, so two lines give one <br> and none
            // trails at the end.
            out += (i == 0 ? "" : "<br>\n") + Escape(block.lines[i]);
        }
        out += "</p>\n";
    }
    return out + "</div>\n";
}

// Skips kept blocks, whose aligned columns would read badly as a sentence. Gives an empty string
// when there is no reflowed paragraph.
std::string FirstParagraph(const ArticleLayout& layout) {
    for (const ArticleBlock& block : layout.blocks) {
        if (!block.kept) return JoinedText(block);
    }
    return {};
}

}  // namespace

// entry must be a valid index into edition.entries, and the entry's article and picture must be
// present in the sources, as both pointers are followed unchecked. Any kind but a review is
// treated as news.
std::string ArticlePage(const Edition& edition, size_t entry) {
    const IssueEntry& here = edition.entries[entry];
    const bool review = here.kind == EntryKind::kReview;
    const ArticleLayout layout = LayOutArticle(*edition.sources.articles[here.article]);
    const console::ScreenPicture& frame = *edition.sources.pictures[here.picture];
    const ReviewFacts facts = review ? ReadReviewFacts(frame) : ReviewFacts{};
    const std::string section = SectionName(review ? 1 : 2);

    std::string summary;
    if (review) {
        // For D/Generation this gives "Review of D/Generation (Mindscape), overall 09/10: " ahead
        // of the first paragraph. A news item's summary stays empty, so its description starts
        // with the paragraph itself.
        summary = "Review of " + here.label + " (" + FieldValue(facts.facts, "Publisher") +
                  "), overall " + FieldValue(facts.scores, "Overall") + ": ";
    }
    PageHead head{here.label + " \xC2\xB7 " + section + " \xC2\xB7 " + edition.magazine,
                  Description(summary + FirstParagraph(layout)), edition.readUrl + here.file};

    std::string out = PageStart(head) + Trail(edition, here) + "<main>\n<article>\n" +
                      Heading(layout, here.label);
    if (review) {
        out += Terms(facts.facts, "facts");
        out += "<h2 class=\"scores-heading\">Scores</h2>\n" + Terms(facts.scores, "scores");
    }
    out += Text(layout);
    if (review) {
        out += Figure(here.picture,
                      "The review's frame on the PC: a blue panel with " + here.label +
                          "'s facts at the top, the text area empty in the middle, and the "
                          "scores along the bottom, overall " +
                          FieldValue(facts.scores, "Overall") + ".",
                      "The frame the PC draws around this review.");
    } else {
        // This text takes nothing from facts, which is empty for a news item.
        out += Figure(here.picture,
                      "The news frame on the PC: two light blue rules across the screen around "
                      "the text area, empty here, and below them the magazine's name and " +
                          section + ".",
                      "The frame the PC draws around every news item.");
    }
    out += "</article>\n</main>\n" + TurnLinks(edition, entry);
    return out + PageEnd();
}

}  // namespace static_edition
