// Formatting and parsing of the Time and Date window's fields.
#include "resident/clock_fields.h"

#include "screen/text_routines.h"

namespace kestrelon {
namespace {

constexpr uint16_t kPivotYear = 1980;  // YY 80-99: 19YY; 00-79: 20YY

// Ten times the low four bits of the first character plus those of the second.
uint8_t TwoDigitValue(char tens, char units) {
    return static_cast<uint8_t>((static_cast<uint8_t>(tens) & 0x0F) * 10 +
                                (static_cast<uint8_t>(units) & 0x0F));
}

void PutTwoDigits(char* at, uint8_t value) {
    at[0] = static_cast<char>('0' + value / 10 % 10);
    at[1] = static_cast<char>('0' + value % 10);
}

struct TwelveHour {
    uint8_t hour;  // 1-12
    bool pm;
};

TwelveHour ToTwelveHour(uint8_t hour24) {
    if (hour24 == 0) {
        return {12, false};
    }
    if (hour24 < 12) {
        return {hour24, false};
    }
    if (hour24 == 12) {
        return {12, true};
    }
    return {static_cast<uint8_t>(hour24 - 12), true};
}

uint8_t ToHour24(TwelveHour time) {
    if (time.hour == 12) {
        return time.pm ? 12 : 0;
    }
    return time.pm ? static_cast<uint8_t>(time.hour + 12) : time.hour;
}

}  // namespace

bool IsLeapYear(uint16_t year) {
    return year % 4 == 0 && (year % 100 != 0 || (year / 100) % 4 == 0);
}

uint8_t DaysInMonth(uint8_t month, uint16_t year) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return IsLeapYear(year) ? 29 : 28;
        default:
            return 31;
    }
}

uint8_t TwoDigitYear(uint16_t year) {
    return static_cast<uint8_t>(year % 100);
}

uint16_t YearFromTwoDigits(uint8_t twoDigits) {
    const uint16_t inCentury = twoDigits % 100;
    return static_cast<uint16_t>(inCentury >= kPivotYear % 100 ? 1900 + inCentury
                                                               : 2000 + inCentury);
}

TimeEntry FormatTime(ClockTime time) {
    const TwelveHour shown = ToTwelveHour(time.hour24);
    TimeEntry entry{"00:00am"};
    PutTwoDigits(&entry[0], shown.hour);
    PutTwoDigits(&entry[3], time.minute);
    entry[5] = shown.pm ? 'p' : 'a';
    return entry;
}

DateEntry FormatDate(ClockDate date) {
    DateEntry entry{"00/00/00"};
    PutTwoDigits(&entry[0], date.month);
    PutTwoDigits(&entry[3], date.day);
    PutTwoDigits(&entry[6], TwoDigitYear(date.year));
    return entry;
}

ParsedTime ParseTime(TimeEntry& entry, ClockTime clock) {
    TwelveHour time{0, UpperCased(entry[5]) == 'P'};
    uint8_t hour = TwoDigitValue(entry[0], entry[1]);
    uint8_t minute = TwoDigitValue(entry[3], entry[4]);
    if (hour >= 24 || minute > 59) {
        time = ToTwelveHour(clock.hour24);
        minute = clock.minute;
    } else if (hour == 0) {
        time = {12, false};
    } else if (hour > 12) {
        time = {static_cast<uint8_t>(hour - 12), true};
    } else {
        time.hour = hour;
    }
    ParsedTime parsed{ToHour24(time), minute};
    PutTwoDigits(&entry[0], time.hour);
    PutTwoDigits(&entry[3], minute);
    entry[5] = time.pm ? 'p' : 'a';
    return parsed;
}

ParsedDate ParseDate(DateEntry& entry, ClockDate clock) {
    ParsedDate parsed;
    parsed.enteredMonth = TwoDigitValue(entry[0], entry[1]);
    if (parsed.enteredMonth == 0 || parsed.enteredMonth > 12) {
        parsed.enteredMonth = clock.month;
    }
    const uint16_t year = YearFromTwoDigits(TwoDigitValue(entry[6], entry[7]));
    parsed.enteredYear = static_cast<uint8_t>(year - 1900);
    uint8_t day = TwoDigitValue(entry[3], entry[4]);
    if (day == 0 || day > 31) {
        day = clock.day;
    }
    const uint8_t last = DaysInMonth(parsed.enteredMonth, year);
    if (day > last) {
        day = last;
    }
    parsed.enteredDay = day;
    entry = FormatDate(ClockDate{year, parsed.enteredMonth, parsed.enteredDay});
    return parsed;
}

}  // namespace kestrelon
