// Loading a set of source files and running every check on them: what `check` prints and what
// `generate` refuses on.
#pragma once

#include <string>
#include <vector>

#include "tools/content/article_source.h"
#include "tools/content/picture_source.h"

namespace content_tool {

struct LoadedSources {
    std::vector<PictureSource> pictures;
    std::vector<ArticleSource> articles;
};

// Reads, parses and checks each file (.pic or .txt). Problems go to `problems` in file order.
LoadedSources LoadSources(const std::vector<std::string>& files, Problems& problems);

// The catalogue place (1 to content::kPictureCount) that a picture file's NN_ prefix gives, 0 for
// form.pic, -1 for neither.
int PicturePlace(const std::string& file);

// The name, place and content checks of one parsed picture.
void CheckPicture(const PictureSource& source, Problems& problems);

}  // namespace content_tool
