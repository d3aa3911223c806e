// Turns the calendar date into the form's date stamp.
#include "siteapp/date_stamp.h"

namespace siteapp {
namespace {

void AppendDecimal(DateText& date, uint16_t number) {
    char digits[5];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0)
        date.text[date.length++] = digits[--count];
}

}  // namespace

DateText FormDateStamp(console::CalendarDate date) {
    DateText stamp{};
    AppendDecimal(stamp, date.month);
    stamp.text[stamp.length++] = '/';
    AppendDecimal(stamp, date.day);
    stamp.text[stamp.length++] = '/';
    AppendDecimal(stamp, date.year);
    return stamp;
}

}  // namespace siteapp
