// The PC's sixteen colours: the attribute byte's fields, the VGA palette every device shows, and
// the order in which ANSI numbers the same eight hues.
#pragma once

#include <cstdint>

namespace console {

constexpr int AttributeForeground(uint8_t attribute) {
    return attribute & 0x0F;
}
constexpr int AttributeBackground(uint8_t attribute) {
    return (attribute >> 4) & 0x07;
}

struct Rgb {
    uint8_t r, g, b;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

// The VGA's palette for colours 0-15; brown is AA5500, not dark yellow.
inline constexpr Rgb kVgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

// PC colour n is ANSI colour kAnsiColourOrder[n mod 8] (+8 for the bright half): the PC has blue
// in bit 0, ANSI has red there. The table is its own inverse.
inline constexpr int kAnsiColourOrder[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace console
