// What the viewer calls its screens when it tells a screen reader where the reader is, and which
// rows of each picture carry words rather than decoration (the logo, the score, the key help).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace viewer {

// A menu's name and its labels in their order, as the reader hears them.
struct MenuWords {
    std::string_view title;
    std::span<const std::string_view> labels;
    int16_t firstTextRow, lastTextRow;  // 0, 0: none
};

constexpr std::string_view kMainMenuTitle = "Main menu";
// The title screen's one line of words under the logo: the issue and its date.
constexpr int16_t kMainMenuTextRow = 11;
constexpr std::string_view kReviewsTitle = "Game Reviews";
constexpr std::string_view kNewsTitle = "News/Releases";
constexpr std::string_view kIntroductionTitle = "Introduction";
constexpr std::string_view kCreditsTitle = "Credits";
// The pages' words: the introduction's letter (its banner spells the name out a letter at a
// time), the credits from the crew's name down to the sites, the logos left out.
constexpr int16_t kIntroductionFirstTextRow = 7;
constexpr int16_t kIntroductionLastTextRow = 23;
constexpr int16_t kCreditsFirstTextRow = 6;
constexpr int16_t kCreditsLastTextRow = 23;

// A review's frame: the facts box (rows 2-6), the text, the ratings (row 24); the news frame's
// words are the text alone (its rules and its footer are the frame).
constexpr int16_t kReviewFirstTextRow = 2;
constexpr int16_t kReviewLastTextRow = 24;

}  // namespace viewer
