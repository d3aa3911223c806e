// Writing the checked sources as C++ constant data: the issue's catalogue and article store,
// siteapp's form picture, and the VGA glyphs of the web edition.
#pragma once

#include <string>
#include <vector>

#include "console/screen_picture.h"
#include "tools/content/sources.h"

namespace content_tool {

// The 6-byte stored header followed by the 4000 bytes, as a PictureRecord holds them.
void AppendRecordInitialiser(std::string& out, const console::ScreenPicture& picture);

// The issue: every catalogue picture and every article, each exactly once. False, with
// problems, when any is missing, doubled or fails a check.
bool GenerateIssueSource(const LoadedSources& sources, std::string& out, Problems& problems);

// siteapp's form: exactly the one form picture.
bool GenerateFormSource(const LoadedSources& sources, std::string& out, Problems& problems);

// content::kVgaFont (content/vga_font.h) holding these glyphs.
std::string GenerateGlyphSource(const uint8_t (&glyphs)[256][16]);

}  // namespace content_tool
