// The PC's sixteen colours: names for messages and legends, and the VGA palette for renders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace content_tool {

inline constexpr std::string_view kColourNames[16] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

// 0xRRGGBB, brown as AA5500.
inline constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr int Foreground(uint8_t attribute) {
    return attribute & 0x0F;
}
constexpr int Background(uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}

// "light grey on blue (17h)"
inline std::string DescribeAttribute(uint8_t attribute) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string(kColourNames[Foreground(attribute)]) + " on " +
           std::string(kColourNames[Background(attribute)]) + " (" + kHex[attribute >> 4] +
           kHex[attribute & 0x0F] + "h)";
}

}  // namespace content_tool
