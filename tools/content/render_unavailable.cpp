// The renders where libansilove is not installed: the programs and their constant data build
// without it, and only the commands that draw say what is missing.
#include "tools/content/render.h"

namespace content_tool {

namespace {

bool Unavailable(std::string& error) {
    error =
        "this content_tool was built without libansilove, which draws the pictures "
        "(apt-get install libansilove-dev libpng-dev, then configure the build again)";
    return false;
}

}  // namespace

bool RenderBinPng(std::string_view, int, std::string&, std::string& error) {
    return Unavailable(error);
}
bool RenderAnsiPng(std::string_view, int, std::string&, std::string& error) {
    return Unavailable(error);
}
bool DecodePng(std::string_view, Image&, std::string& error) {
    return Unavailable(error);
}
bool ReadVgaGlyphs(uint8_t (&)[256][16], std::string& error) {
    return Unavailable(error);
}

}  // namespace content_tool
