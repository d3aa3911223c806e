// The edition as a whole from the real sources: every page once, the sitemap naming them in
// full, each article page's words in its own page, and the links between pages in the menus'
// order.
#include "tools/static_edition/edition.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/static_edition/test_sources.h"

namespace static_edition {
namespace {

// Builds the edition from the real issue and searches the output for exact pieces of markup, so a
// change in attribute order or nesting fails here even if a browser would show the same. Most
// tests go through Pages, which makes the pages without the PNGs and keys them by file name. The
// last two take other ways in: one hands CollectIssueSources a set with a picture removed, the
// other runs BuildEdition with the renderer.
const char* kSite = "https://example.org/qax/";

std::map<std::string, std::string> Pages() {
    std::map<std::string, std::string> pages;
    for (EditionFile& file : EditionPages(static_edition_test::RealIssue(), kSite)) {
        // emplace refuses a name that is already there, so two pages written to the same file fail
        // here instead of one silently hiding the other. Only the contents are moved out, so the
        // name can still be printed.
        EXPECT_TRUE(pages.emplace(file.name, std::move(file.contents)).second) << file.name;
    }
    return pages;
}

TEST(Edition, TheIndexFifteenEntriesAndASitemapNamingThemInFull) {
    const std::map<std::string, std::string> pages = Pages();
    ASSERT_EQ(pages.size(), 17u);  // the index, 15 entries, the sitemap
    const std::string& sitemap = pages.at("sitemap.xml");
    for (const auto& [name, contents] : pages) {
        // The sitemap doesn't list itself, and as XML it has none of the HTML checked below.
        if (name == "sitemap.xml") continue;
        EXPECT_NE(sitemap.find("<loc>https://example.org/qax/read/" + name + "</loc>"),
                  std::string::npos)
            << name;
        EXPECT_NE(contents.find("<link rel=\"canonical\" href=\"https://example.org/qax/read/" +
                                name + "\">"),
                  std::string::npos)
            << name;
        EXPECT_NE(contents.find("<html lang=\"en\">"), std::string::npos) << name;
        // The pages must work without scripts and carry no inline styles.
        EXPECT_EQ(contents.find("<script"), std::string::npos) << name;
        EXPECT_EQ(contents.find("style="), std::string::npos) << name;
    }
}

TEST(Edition, AReviewPageHasItsTitleFactsTextAndLinks) {
    // Copied into a string on purpose: the map is a temporary, and a reference into it would
    // dangle after this line. The tests that hold references keep the map in a variable.
    const std::string page = Pages().at("reviews-d-generation.html");
    EXPECT_NE(page.find("<title>D/Generation"), std::string::npos);
    EXPECT_NE(page.find("<h1 class=\"title\"><span class=\"line\"><span aria-hidden=\"true\">-=[ "
                        "</span>D/GENERATION<span aria-hidden=\"true\"> ]=-</span></span></h1>"),
              std::string::npos);
    // These values come from the frame picture's cells, not from the article's text, so this also
    // covers the reading of the frame.
    EXPECT_NE(page.find("<dt>Publisher</dt><dd>Mindscape</dd>"), std::string::npos);
    EXPECT_NE(page.find("<dt>Overall</dt><dd>09/10</dd>"), std::string::npos);
    // The sentence is longer than an 80-column line, so finding it unbroken shows that the pager's
    // lines were joined.
    EXPECT_NE(page.find("<p>Every so often a game turns up on the boards with no hype at all and "
                        "eats a whole weekend."),
              std::string::npos);
    EXPECT_NE(page.find("href=\"introduction.html\" rel=\"prev\""), std::string::npos);
    EXPECT_NE(page.find("href=\"reviews-bloodwych.html\" rel=\"next\""), std::string::npos);
    EXPECT_NE(page.find("href=\"index.html#reviews\""), std::string::npos);
    EXPECT_NE(page.find("href=\"../index.html#reviews/d-generation\""), std::string::npos);
    EXPECT_NE(page.find("src=\"review-frame-1.png\""), std::string::npos);
}

TEST(Edition, TextIsEscapedOnce) {
    const std::map<std::string, std::string> pages = Pages();
    const std::string& news = pages.at("news-ibm-dr-dos-v6-0.html");
    EXPECT_NE(news.find("IBM &amp; DR DOS v6.0"), std::string::npos);
    EXPECT_NE(news.find("the A&gt; prompt"), std::string::npos);
    // What a second pass of Escape over "&amp;" would leave behind.
    EXPECT_EQ(news.find("&amp;amp;"), std::string::npos);
    EXPECT_NE(pages.at("index.html").find(">IBM &amp; DR DOS v6.0</a>"), std::string::npos);
}

// Each end is also checked for the link it should have, so the missing one can't be explained by a
// page without any links.
TEST(Edition, TheEndsOfTheOrderHaveNoPreviousOrNext) {
    const std::map<std::string, std::string> pages = Pages();
    EXPECT_EQ(pages.at("introduction.html").find("rel=\"prev\""), std::string::npos);
    EXPECT_NE(pages.at("introduction.html").find("rel=\"next\""), std::string::npos);
    EXPECT_EQ(pages.at("credits.html").find("rel=\"next\""), std::string::npos);
    EXPECT_NE(pages.at("credits.html").find("href=\"news-gsi-ehd-teac-card.html\" rel=\"prev\""),
              std::string::npos);
}

TEST(Edition, AMissingPictureIsNamed) {
    // A separate copy, so that taking a picture out doesn't touch the sources the other tests use.
    content_tool::LoadedSources partial = static_edition_test::RealSources();
    std::erase_if(partial.pictures, [](const content_tool::PictureSource& picture) {
        return content_tool::BaseName(picture.file) == "14_credits.pic";
    });
    IssueSources sources;
    std::string error;
    // Place 14 is the only gap, so the error must name it, by its catalogue number and not by its
    // file name.
    EXPECT_FALSE(CollectIssueSources(partial, sources, error));
    EXPECT_EQ(error, "picture 14 of the catalogue is missing");
}

TEST(Edition, ThePicturesAreRenderedAsPngs) {
    std::vector<EditionFile> files;
    std::string error;
    ASSERT_TRUE(BuildEdition(static_edition_test::RealIssue(), kSite, files, error)) << error;
    size_t pngs = 0;
    for (const EditionFile& file : files) {
        if (!file.name.ends_with(".png")) continue;
        ++pngs;
        // A PNG file begins with the byte 89h and the letters PNG. "P" is no hex digit, so the
        // escape ends where it should.
        EXPECT_TRUE(file.contents.starts_with("\x89PNG")) << file.name;
    }
    // 1 + 9 + 1 + 2: the four news items share one frame, so there are fewer pictures than
    // entries.
    EXPECT_EQ(pngs, 13u);  // the title screen, nine review frames, the news frame, two pages
}

}  // namespace
}  // namespace static_edition
