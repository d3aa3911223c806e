// The words a picture shows, read back out of its cells as Unicode: a stretch of a row, and the
// "Label: value" fields of a panel, whose labels are told from their values by colour.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_picture.h"

namespace static_edition {

// Columns first to last (1-based, both included) of a row as CP437 bytes, spaces at both ends
// dropped.
std::string CellBytes(const console::ScreenPicture& picture, int row, int first, int last);
// The same as UTF-8.
std::string CellText(const console::ScreenPicture& picture, int row, int first, int last);

// The CP437 bytes as UTF-8, every byte its screen glyph.
std::string Utf8FromCp437(std::string_view cp437);

std::string TrimSpaces(std::string_view text);
// Runs of spaces made one: the pager's justified lines pad words apart.
std::string CollapseSpaces(std::string_view text);

struct Field {
    std::string label;  // without its colon
    std::string value;
};

// The fields of a row: each run of cells in labelAttribute is a label, and the cells up to the
// next label its value.
std::vector<Field> LabelledFields(const console::ScreenPicture& picture, int row, int first,
                                  int last, uint8_t labelAttribute);

uint8_t AttributeAt(const console::ScreenPicture& picture, int column, int row);

// The words between the first pair of half bars (DEh ... DDh) on a row, as a border's title.
std::string TitleBetweenBars(const console::ScreenPicture& picture, int row);

// CP437 text without the line and block glyphs that stand before or after it as ornament.
std::string WithoutOrnament(std::string_view cp437);

// The pieces of a line parted by a separator, each without spaces at its ends; empty pieces left
// out.
std::vector<std::string> SplitOn(std::string_view text, std::string_view separator);

}  // namespace static_edition
