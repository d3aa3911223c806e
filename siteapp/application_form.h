// The application form: paint, date, 23 answers, the application file, the closing message.
#pragma once

namespace siteapp {

constexpr int kDateColumn = 70;
constexpr int kDateRow = 2;
constexpr int kDateColour = 6;  // brown

// Runs the form once, straight through, and ends the program.
[[noreturn]] void RunApplicationForm();

}  // namespace siteapp
