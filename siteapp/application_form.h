// The application form: paint, date, 23 answers, the application file, the closing message.
#pragma once

#include "siteapp/answers.h"
#include "siteapp/date_stamp.h"

namespace siteapp {

constexpr int kDateColumn = 70;
constexpr int kDateRow = 2;
constexpr int kDateColour = 6;     // brown
constexpr int kClosingColour = 7;  // light grey

// The run's records; nothing else survives it but the file.
extern DateText DateStamp;
extern AnswerList ApplicationAnswers;
extern PrefixText FilePrefix;

// Runs the form once, straight through, and ends the program.
[[noreturn]] void RunApplicationForm();

}  // namespace siteapp
