// The words a screen reader hears of places, edits and ends (screen_reading.cpp puts them
// together with the program's own: "Main menu: Credits, 4 of 4", "n erased"). The page asks
// for them by name too (page_phrases.h).
#pragma once

#include <string_view>

namespace console::web::words {

constexpr std::string_view kOf = " of ";
constexpr std::string_view kLine = ": line ";
constexpr std::string_view kQuestion = ", question ";
constexpr std::string_view kPageHelp = ": Esc goes back";
constexpr std::string_view kTopOfArticle = "top of article";
constexpr std::string_view kEndOfArticle = "end of article";
constexpr std::string_view kErased = " erased";
constexpr std::string_view kCharactersErased = " characters erased";
constexpr std::string_view kLineErased = "line erased";
constexpr std::string_view kNothingToErase = "nothing to erase";
constexpr std::string_view kIgnored = "not a key of the form: type, Backspace, Esc or Enter";
// "full: 126 characters, the most an answer holds"
constexpr std::string_view kFull = "full: ";
constexpr std::string_view kFullMost = " characters, the most an answer holds";

}  // namespace console::web::words
