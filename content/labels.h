// The menu labels: the menus write them over their pictures, and the pictures must show the
// same text letter for letter, so the viewer and the content checks share this one table.
// Bytes are CP437; \xC4 is the horizontal line.
#pragma once

#include <string_view>

namespace content {

// Main menu, rows 5-8 from column 61.
inline constexpr std::string_view kMainMenuLabels[] = {
    " \xC4Introduction",
    " \xC4Game Reviews",
    " News/Releases",
    " \xC4\xC4\xC4\xC4\xC4\xC4"
    "Credits",
};
constexpr int kMainMenuFirstRow = 5;
constexpr int kMenuLabelColumn = 61;

// Game Reviews from column 61, on the rows content/sections.h gives.
inline constexpr std::string_view kReviewLabels[] = {
    "D/Generation", "Bloodwych",        "Desperado ][",  "Speedball ][",      "Terminator ][",
    "Treehouse",    "Spellcasting 201", "Willy Beamish", "Destination: Mars",
};

// News/Releases from column 61.
inline constexpr std::string_view kNewsLabels[] = {
    "IBM & DR DOS v6.0",
    "Turbo C++ v3.0",
    "WordPerfect for Win",
    "GSI EHD Teac Card",
};

}  // namespace content
