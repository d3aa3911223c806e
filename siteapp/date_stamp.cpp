// Turns the calendar date into the form's date stamp.
#include "siteapp/date_stamp.h"

#include "console/model/decimal.h"

namespace siteapp {
namespace {

void AppendDecimal(DateText& date, uint16_t number) {
    const console::DecimalText digits = console::FormatDecimal(number);
    for (char c : digits.View())
        date.text[date.length++] = c;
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
