// Turning an ANSI editor's .bin (80 columns of character and attribute) back into a .pic source.
#include <cstdio>
#include <set>

#include "tools/content/exports.h"
#include "tools/content/picture_rules.h"
#include "tools/content/picture_source.h"

namespace content_tool {

namespace {

// Cuts an optional SAUCE trailer from raw screen bytes, checks the 4000 that remain and turns them
// into .pic text. ImportBin calls WithoutSauce before it tests the size, so a file saved with a
// trailer meets the same check as a bare one. Each refusal returns false with `error` set and
// leaves `pic` as it was.
constexpr size_t kSauceSize = 128;
constexpr size_t kCommentLineSize = 64;
constexpr int kLegendKeys = 92;  // printable ASCII less space, '|' and '#'

}  // namespace

// Editors may append a SAUCE record (and comment lines, and an EOF byte) to a .bin.
std::string_view WithoutSauce(std::string_view bin) {
    if (bin.size() < kSauceSize || bin.substr(bin.size() - kSauceSize, 7) != "SAUCE00") return bin;
    // Read as unsigned, so a count above 127 does not turn negative.
    const auto comments = static_cast<uint8_t>(bin[bin.size() - kSauceSize + 104]);
    size_t end = bin.size() - kSauceSize;
    // The 5 bytes of "COMNT", then 64 for each line: 2 comment lines make 133 bytes.
    const size_t block = 5 + comments * kCommentLineSize;
    // The size test must come before the subtraction, which would wrap around in a short file.
    if (comments > 0 && end >= block && bin.substr(end - block, 5) == "COMNT") end -= block;
    // Reached only when a record was found, so a bare .bin whose last attribute is 1Ah keeps it.
    if (end > 0 && bin[end - 1] == '\x1a') --end;
    return bin.substr(0, end);
}

bool ImportBin(std::string_view bin, std::string_view name, std::string& pic, std::string& error) {
    if (!IsKnownPictureName(name)) {
        error = "unknown picture name '" + std::string(name) + "'";
        return false;
    }
    const std::string_view data = WithoutSauce(bin);
    if (data.size() != console::kScreenBytes) {
        error = "a .bin picture is 4000 bytes (80x25 cells of character and attribute), this has " +
                std::to_string(data.size());
        return false;
    }
    console::ScreenPicture picture;
    std::set<uint8_t> attributes;
    for (int i = 0; i < console::kScreenBytes; ++i) {
        picture.bytes[i] = static_cast<uint8_t>(data[i]);
    }
    for (int cell = 0; cell < console::kCells; ++cell) {
        const uint8_t attribute = picture.bytes[cell * 2 + 1];
        // Bit 7 is the blink bit. The message counts from 1: cell 81 is (2, 2).
        if (attribute >= 0x80) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "cell (%d, %d) has attribute %02Xh, which blinks; pictures never blink",
                          cell % console::kColumns + 1, cell / console::kColumns + 1, attribute);
            error = text;
            return false;
        }
        attributes.insert(attribute);
    }
    if (static_cast<int>(attributes.size()) > kLegendKeys) {
        error = "the picture uses " + std::to_string(attributes.size()) +
                " attributes; a legend has room for " + std::to_string(kLegendKeys);
        return false;
    }
    pic = FormatPicture(name, picture);
    return true;
}

}  // namespace content_tool
