// The Time and Date window's fields as text: the 12-hour time "07:05pm", the date "03/09/84",
// and the parsing of what was typed into them, field by field, with the clock's values in
// place of fields that make no sense. Years are two digits: 80-99 stand for 1980-1999 and
// 00-79 for 2000-2079.
#pragma once

#include <array>
#include <cstdint>

namespace kestrelon {

// "00:00-m" and "00/00/00", with their terminating zeros.
using TimeEntry = std::array<char, 8>;
using DateEntry = std::array<char, 9>;

// What the clock reads, or what an entry asks it to be set to.
struct ClockTime {
    uint8_t hour24 = 0;  // 0-23
    uint8_t minute = 0;  // 0-59
    bool operator==(const ClockTime&) const = default;
};

struct ClockDate {
    uint16_t year = 1980;  // the full year
    uint8_t month = 1;     // 1-12
    uint8_t day = 1;       // 1 to the month's length
    bool operator==(const ClockDate&) const = default;
};

// The parse results of an entry.
struct ParsedTime {
    uint8_t enteredHour24 = 0;
    uint8_t enteredMinute = 0;
};

struct ParsedDate {
    uint8_t enteredMonth = 1;
    uint8_t enteredDay = 1;
    uint8_t enteredYear = 80;  // year - 1900: 80 to 179
    uint16_t FullYear() const { return static_cast<uint16_t>(1900 + enteredYear); }
};

// Divisible by 4, and not by 100 unless by 400.
bool IsLeapYear(uint16_t year);
// 28 to 31; a month outside 1-12 counts as 31 days.
uint8_t DaysInMonth(uint8_t month, uint16_t year);

// The two digits of a year from 1980 to 2079, and back.
uint8_t TwoDigitYear(uint16_t year);
uint16_t YearFromTwoDigits(uint8_t twoDigits);

// "hh:mmam" / "hh:mmpm" in 12-hour form: 0 shows as 12 am, 12 as 12 pm.
TimeEntry FormatTime(ClockTime time);
// "mm/dd/yy".
DateEntry FormatDate(ClockDate date);

// Reads hour, minute and the am/pm letter of the entry and rewrites it normalised. An hour of
// 24 or more or a minute above 59 gives the clock's time instead, hour and minute together.
ParsedTime ParseTime(TimeEntry& entry, ClockTime clock);
// Reads month, day and year and rewrites the entry normalised. A month of 0 or above 12 and a
// day of 0 or above 31 give the clock's value of that field; a day past the month's end
// becomes its last day.
ParsedDate ParseDate(DateEntry& entry, ClockDate clock);

}  // namespace kestrelon
