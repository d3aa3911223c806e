// The date stamped on the form and written as the application file's first line.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console.h"

namespace siteapp {

// Month/day/year of three 16-bit numbers: at most 5 + 1 + 5 + 1 + 5 characters. A real date
// (years 1000-9999) takes 8 to 10.
constexpr int kDateStampMax = 17;

struct DateText {
    uint8_t length;
    char text[kDateStampMax];
};

// "M/D/YYYY" in decimal, no leading zeros or spaces, the year in full.
DateText FormDateStamp(console::CalendarDate date);

inline std::string_view View(const DateText& date) {
    return {date.text, date.length};
}

}  // namespace siteapp
