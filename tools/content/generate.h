// Writing the checked sources as C++ constant data: the issue's catalogue and article store,
// and siteapp's form picture.
#pragma once

#include <string>
#include <vector>

#include "console/model/screen_picture.h"
#include "tools/content/sources.h"

namespace content_tool {

// The 6-byte stored header followed by the 4000 bytes, as a PictureRecord holds them.
void AppendRecordInitialiser(std::string& out, const console::ScreenPicture& picture);

// The issue: all 15 catalogue pictures and all 13 articles, each exactly once. False, with
// problems, when any is missing, doubled or fails a check.
bool GenerateIssueSource(const LoadedSources& sources, std::string& out, Problems& problems);

// siteapp's form: exactly the one form picture.
bool GenerateFormSource(const LoadedSources& sources, std::string& out, Problems& problems);

}  // namespace content_tool
