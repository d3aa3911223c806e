// The PC's sixteen colours by name, for the tool's messages and the legends it writes. The
// palette and the attribute's fields are the console's (console/model/colours.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/model/colours.h"

namespace content_tool {

inline constexpr std::string_view kColourNames[16] = {
    "black",     "blue",          "green",     "cyan",       "red",         "magenta",
    "brown",     "light grey",    "dark grey", "light blue", "light green", "light cyan",
    "light red", "light magenta", "yellow",    "white",
};

// "light grey on blue (17h)"
inline std::string DescribeAttribute(uint8_t attribute) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return std::string(kColourNames[console::AttributeForeground(attribute)]) + " on " +
           std::string(kColourNames[console::AttributeBackground(attribute)]) + " (" +
           kHex[attribute >> 4] + kHex[attribute & 0x0F] + "h)";
}

}  // namespace content_tool
