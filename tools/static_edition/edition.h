// The plain edition of the issue: an index page, one page a menu entry (the introduction, the
// nine reviews, the four news items, the credits), a sitemap and the pictures as PNGs, all
// made from the same content sources as the programs.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/screen_picture.h"
#include "tools/content/sources.h"
#include "tools/static_edition/issue_entries.h"

namespace static_edition {

// Where the edition lives inside the published folder, beside the interactive pages.
inline constexpr const char* kEditionFolder = "read/";

struct IssueSources {
    std::array<const console::ScreenPicture*, 16> pictures{};    // by catalogue place, 1-15
    std::array<const std::vector<std::string>*, 14> articles{};  // CP437 lines by ArticleNumber
};

// Every catalogue picture and article from the loaded sources; false, with the first one
// missing named, when the set is not whole.
bool CollectIssueSources(const content_tool::LoadedSources& loaded, IssueSources& sources,
                         std::string& error);

struct EditionFile {
    std::string name;  // inside the edition's folder
    std::string contents;
};

// siteUrl: the address the web folder is published at, ending in '/', for the canonical links
// and the sitemap (which must name pages in full). The PNGs are drawn by libansilove.
bool BuildEdition(const IssueSources& sources, const std::string& siteUrl,
                  std::vector<EditionFile>& files, std::string& error);

// The pages alone, without the PNGs, for tests that need no renderer.
std::vector<EditionFile> EditionPages(const IssueSources& sources, const std::string& siteUrl);

// The PNG each page shows, by the catalogue place of its picture.
std::string PictureFile(int place);

}  // namespace static_edition
