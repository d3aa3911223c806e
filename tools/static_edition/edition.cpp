// Putting the plain edition together: the sources by place, every page, the sitemap and the
// pictures' PNGs.
#include "tools/static_edition/edition.h"

#include "content/issue_pictures.h"
#include "tools/content/render.h"
#include "tools/static_edition/issue_reading.h"
#include "tools/static_edition/page_html.h"
#include "tools/static_edition/pages.h"

namespace static_edition {

namespace {

// The PC's cells 9 dots wide, as the VGA showed text and the interactive edition draws it.
constexpr int kPictureDots = 9;

// Lists the index and then the entries in their order, with full addresses built from readUrl.
// Escape is needed here as well, since a bare "&" would make the XML invalid.
std::string Sitemap(const Edition& edition) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    out += "<url><loc>" + Escape(edition.readUrl + "index.html") + "</loc></url>\n";
    for (const IssueEntry& entry : edition.entries) {
        out += "<url><loc>" + Escape(edition.readUrl + entry.file) + "</loc></url>\n";
    }
    return out + "</urlset>\n";
}

// The pictures the pages show: the title screen, and each entry's own.
std::vector<int> PicturesShown(const Edition& edition) {
    std::vector<int> places = {kTitleScreenPlace};
    for (const IssueEntry& entry : edition.entries) {
        // Entries can share a picture, as the news items do with their frame. Fifteen entries and
        // the title screen make 16 uses, but the four news items count once, which leaves 13
        // pictures.
        bool seen = false;
        for (int place : places)
            seen = seen || place == entry.picture;
        if (!seen) places.push_back(entry.picture);
    }
    return places;
}

Edition MakeEdition(const IssueSources& sources, const std::string& siteUrl) {
    return {sources, IssueEntries(), ReadMagazineTitle(*sources.pictures[kFirstReviewFramePlace]),
            ReadIssueLine(*sources.pictures[kTitleScreenPlace]), siteUrl + kEditionFolder};
}

}  // namespace

// Stores pointers into loaded and copies nothing, so loaded must outlive sources and keep its
// lists unchanged. Start with a fresh IssueSources: slots are not cleared first, and a pointer
// left from earlier use would hide a gap. On failure the slots found so far stay filled.
bool CollectIssueSources(const content_tool::LoadedSources& loaded, IssueSources& sources,
                         std::string& error) {
    for (const content_tool::PictureSource& picture : loaded.pictures) {
        const int place = content_tool::PicturePlace(picture.file);
        // Places outside the catalogue are passed over, which also keeps the array index in range.
        // If two files claim one place, the later one wins.
        if (place >= 1 && place <= content::kPictureCount)
            sources.pictures[place] = &picture.picture;
    }
    for (const content_tool::ArticleSource& article : loaded.articles) {
        if (article.number >= 1 && article.number <= content::kArticleCount) {
            sources.articles[article.number] = &article.lines;
        }
    }
    // The gaps are looked for only after both lists are read, so the order of the files doesn't
    // matter. The lowest missing picture is reported first, and articles only when the pictures
    // are whole.
    for (int place = 1; place <= content::kPictureCount; ++place) {
        if (sources.pictures[place] == nullptr) {
            error = "picture " + std::to_string(place) + " of the catalogue is missing";
            return false;
        }
    }
    for (int number = 1; number <= content::kArticleCount; ++number) {
        if (sources.articles[number] == nullptr) {
            error = "article " + std::to_string(number) + " is missing";
            return false;
        }
    }
    return true;
}

// The review frames stand at consecutive places and are numbered from 1, so the first gives
// "review-frame-1.png". Any place not named here falls through to the news frame, so a new picture
// needs a branch of its own above that.
std::string PictureFile(int place) {
    if (place == kTitleScreenPlace) return "title-screen.png";
    if (place >= kFirstReviewFramePlace &&
        place < kFirstReviewFramePlace + content::kReviewFrameCount) {
        return "review-frame-" + std::to_string(place - kFirstReviewFramePlace + 1) + ".png";
    }
    if (place == kIntroductionPlace) return "introduction.png";
    if (place == kCreditsPlace) return "credits.png";
    return "news-frame.png";
}

std::vector<EditionFile> EditionPages(const IssueSources& sources, const std::string& siteUrl) {
    const Edition edition = MakeEdition(sources, siteUrl);
    std::vector<EditionFile> files;
    files.push_back({"index.html", IndexPage(edition)});
    for (size_t i = 0; i < edition.entries.size(); ++i) {
        const IssueEntry& entry = edition.entries[i];
        switch (entry.kind) {
            case EntryKind::kIntroduction:
                files.push_back({entry.file, IntroductionPage(edition, i)});
                break;
            case EntryKind::kCredits:
                files.push_back({entry.file, CreditsPage(edition, i)});
                break;
            // Reviews and news items share ArticlePage, and an entry kind added later would also
            // come here unless it gets its own case.
            default:
                files.push_back({entry.file, ArticlePage(edition, i)});
        }
    }
    files.push_back({"sitemap.xml", Sitemap(edition)});
    return files;
}

// Replaces what files held. If a picture can't be drawn, it returns false with the renderer's
// error, and files keeps the pages and the PNGs made up to then.
bool BuildEdition(const IssueSources& sources, const std::string& siteUrl,
                  std::vector<EditionFile>& files, std::string& error) {
    files = EditionPages(sources, siteUrl);
    // The Edition is made a second time just to list the pictures. It is a temporary, which is
    // fine because PicturesShown returns a list of its own.
    for (int place : PicturesShown(MakeEdition(sources, siteUrl))) {
        const console::ScreenPicture& picture = *sources.pictures[place];
        std::string png;
        // A view of the picture's bytes, not a copy. The length is given because screen cells may
        // hold zero bytes, where a C string would end.
        const std::string_view cells(reinterpret_cast<const char*>(picture.bytes),
                                     console::kScreenBytes);
        if (!content_tool::RenderBinPng(cells, kPictureDots, png, error)) return false;
        files.push_back({PictureFile(place), std::move(png)});
    }
    return true;
}

std::string SectionAnchor(EntryKind kind) {
    return "index.html#" + SectionWord(kind);
}

std::string Trail(const Edition& edition, const IssueEntry& entry) {
    std::string out =
        "<nav class=\"trail\" aria-label=\"Where you are\">" + Link("index.html", edition.magazine);
    // The introduction and the credits belong to no section, so their trail ends at the magazine's
    // link.
    if (entry.kind == EntryKind::kReview || entry.kind == EntryKind::kNews) {
        const std::string section = SectionName(entry.kind == EntryKind::kReview ? 1 : 2);
        out += " \xC2\xBB " + Link(SectionAnchor(entry.kind), section);
    }
    return out + "</nav>\n";
}

// Previous and next are the neighbours in edition.entries, across section borders too: the first
// review's previous page is the introduction.
std::string TurnLinks(const Edition& edition, size_t entry) {
    const IssueEntry& here = edition.entries[entry];
    std::string out = "<nav class=\"turn\" aria-label=\"Pages\">\n<ul>\n";
    // Tested before the subtraction, since entry is unsigned and 0 - 1 would wrap to a huge index.
    if (entry > 0) {
        out += "<li>" +
               Link(edition.entries[entry - 1].file,
                    "Previous: " + edition.entries[entry - 1].label, "prev") +
               "</li>\n";
    }
    const bool inSection = here.kind == EntryKind::kReview || here.kind == EntryKind::kNews;
    out += "<li>" +
           Link(inSection ? SectionAnchor(here.kind) : "index.html",
                "Up: " + (inSection ? SectionName(here.kind == EntryKind::kReview ? 1 : 2)
                                    : edition.magazine)) +
           "</li>\n";
    // Written as entry + 1 < size so that nothing is subtracted from an unsigned size.
    if (entry + 1 < edition.entries.size()) {
        out += "<li>" +
               Link(edition.entries[entry + 1].file, "Next: " + edition.entries[entry + 1].label,
                    "next") +
               "</li>\n";
    }
    // The edition lives in its own folder, so "../" climbs to the interactive index, and the
    // entry's address after "#" picks the same page there.
    out += "<li>" +
           Link("../index.html#" + here.address, "The same page in the interactive edition") +
           "</li>\n";
    return out + "</ul>\n</nav>\n";
}

// Escapes alt and caption itself, so callers pass plain text; escaping beforehand would show up as
// "&amp;amp;". The width is 80 columns of kPictureDots (9) dots, 720, and the height 25 rows of
// 16, 400; a change to the dots must be made here as well.
std::string Figure(int place, const std::string& alt, const std::string& caption) {
    return "<figure>\n<img src=\"" + PictureFile(place) + "\" width=\"720\" height=\"400\" alt=\"" +
           Escape(alt) + "\">\n<figcaption>" + Escape(caption) + "</figcaption>\n</figure>\n";
}

}  // namespace static_edition
