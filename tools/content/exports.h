// Pictures out of and into the formats of other tools: a PNG render, an ANSI-art file with its
// SAUCE record, and the raw .bin of ANSI-art editors.
#pragma once

#include <string>
#include <string_view>

#include "console/model/screen_picture.h"

namespace content_tool {

// CP437 order, from Debian's console-data; read when the tool runs, never copied into the repo.
inline constexpr const char* kDefaultFontPath = "/usr/share/consolefonts/default8x16.psf.gz";

// 640x400, 8x16 a cell, the VGA palette. False with `error` when the font cannot be used.
bool RenderPng(const console::ScreenPicture& picture, const std::string& fontPath, std::string& png,
               std::string& error);

// CP437 bytes with SGR colours, CR LF after every row, then EOF (1Ah) and a SAUCE record.
std::string FormatAnsi(const console::ScreenPicture& picture, std::string_view title);

// A .bin (exactly 4000 bytes) as .pic source text with the given picture name.
bool ImportBin(std::string_view bin, std::string_view name, std::string& pic, std::string& error);

}  // namespace content_tool
