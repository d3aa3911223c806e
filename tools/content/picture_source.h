// A .pic source read into cells, with the file line of every glyph row and colour row so that
// problems found in the cells can point back into the file.
#pragma once

#include <array>
#include <string>

#include "console/screen_picture.h"
#include "tools/content/source_text.h"

namespace content_tool {

struct PictureSource {
    std::string file;
    std::string name;
    int nameLine = 0;
    console::ScreenPicture picture{};
    std::array<int, console::kRows> glyphLines{};   // file line of each row's glyphs
    std::array<int, console::kRows> colourLines{};  // file line of each row's colour keys
    bool complete = false;  // every row was read; only then are the content checks run
};

// Parses the text of a .pic file. Problems with the format go to `problems`.
PictureSource ParsePicture(const std::string& file, std::string_view text, Problems& problems);

// Which part of a cell a problem is about: it decides whether it points at the glyph row or at
// the colour row of the file.
enum class CellPart { kGlyph, kColour };

// The file place of a cell (1-based column and row of the screen).
Problem CellProblem(const PictureSource& source, int column, int row, CellPart part,
                    std::string what);

// Writes a picture back as .pic text, with a legend built from the attributes it uses.
std::string FormatPicture(std::string_view name, const console::ScreenPicture& picture);

}  // namespace content_tool
