// Text for standard output (or error) outside the form, in pieces gathered into one buffer and
// written as it fills: a code page 437 answer goes out as the UTF-8 of the glyphs it shows.
#pragma once

#include <string_view>

namespace siteapp {

struct PlainOutput {
    explicit PlainOutput(int target) : fd(target) {}

    int fd;
    char buffer[4096];
    int length = 0;
    bool failed = false;  // a write failed: the rest is dropped
    int error = 0;        // its errno

    void Add(std::string_view text);
    // Every byte as its PC glyph, so no byte of an answer can move or colour a terminal.
    void AddCp437(std::string_view bytes);
    // A path as it is, but for control bytes and DEL, which show as \xHH.
    void AddShownPath(std::string_view path);
    void AddPadded(std::string_view cp437, int width);  // AddCp437, then spaces up to width
    bool Flush();                                       // false when anything could not be written
};

}  // namespace siteapp
