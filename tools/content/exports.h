// Pictures out of and into the formats of other tools: an ANSI-art file with its SAUCE record,
// and the raw .bin of ANSI-art editors. The PNG renders are libansilove's (render.h).
#pragma once

#include <string>
#include <string_view>

#include "console/screen_picture.h"

namespace content_tool {

// The title a picture's SAUCE records carry ("Review frame: Spellcasting 201"), by the
// picture's name; an unknown name is its own title.
std::string SauceTitle(std::string_view pictureName);

// CP437 bytes with SGR colours, as art editors write them: trailing blank cells on black left
// out, CR LF after a row only where it ends before column 80; then EOF (1Ah) and a SAUCE record
// (80x25, "IBM VGA", 9-dot letter spacing, the PC's tall dots).
std::string FormatAnsi(const console::ScreenPicture& picture, std::string_view title);

// The raw 4000 bytes, then EOF and a SAUCE record of BinaryText 80 columns wide, so that art
// viewers open it at the right width without being told.
std::string FormatBin(const console::ScreenPicture& picture, std::string_view title);

// The cells of a .bin without the SAUCE record (and comments, and EOF byte) an editor may add.
std::string_view WithoutSauce(std::string_view bin);

// A .bin (exactly 4000 bytes) as .pic source text with the given picture name.
bool ImportBin(std::string_view bin, std::string_view name, std::string& pic, std::string& error);

}  // namespace content_tool
