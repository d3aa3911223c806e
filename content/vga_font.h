// The IBM VGA 8x16 glyphs of code page 437, taken at build time from what libansilove draws
// (content_tool glyphs), so that the browser, the docs and the art pack show one font.
#pragma once

#include <cstdint>

namespace content {

// The IBM VGA 8x16 glyphs as libansilove draws them: 16 rows a glyph, bit 7 the leftmost dot.
extern const uint8_t kVgaFont[256][16];

}  // namespace content
