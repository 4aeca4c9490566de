#include "resident/clock_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrelon {
namespace {

TEST(ClockFields, LeapYearsAndMonthLengths) {
    struct Case {
        uint16_t year;
        bool leap;
    };
    for (Case c : {Case{1984, true}, Case{1983, false}, Case{1900, false}, Case{2000, true},
                   Case{2026, false}, Case{2028, true}, Case{2100, false}}) {
        EXPECT_EQ(IsLeapYear(c.year), c.leap) << c.year;
        EXPECT_EQ(DaysInMonth(2, c.year), c.leap ? 29 : 28) << c.year;
    }
    const uint8_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (uint8_t month = 1; month <= 12; ++month) {
        EXPECT_EQ(DaysInMonth(month, 1983), lengths[month - 1]) << int{month};
    }
}

TEST(ClockFields, TimeShownInTwelveHourForm) {
    struct Case {
        ClockTime time;
        std::string shown;
    };
    for (const Case& c :
         {Case{{0, 0}, "12:00am"}, Case{{0, 30}, "12:30am"}, Case{{1, 5}, "01:05am"},
          Case{{11, 59}, "11:59am"}, Case{{12, 0}, "12:00pm"}, Case{{13, 0}, "01:00pm"},
          Case{{19, 5}, "07:05pm"}, Case{{23, 59}, "11:59pm"}}) {
        EXPECT_EQ(std::string(FormatTime(c.time).data()), c.shown);
    }
}

TEST(ClockFields, DatesShowTheYearInTwoDigitsAcrossTheCentury) {
    EXPECT_EQ(std::string(FormatDate({1984, 3, 9}).data()), "03/09/84");
    EXPECT_EQ(std::string(FormatDate({1999, 12, 31}).data()), "12/31/99");
    EXPECT_EQ(std::string(FormatDate({2000, 1, 1}).data()), "01/01/00");
    EXPECT_EQ(std::string(FormatDate({2026, 2, 28}).data()), "02/28/26");
    EXPECT_EQ(std::string(FormatDate({2079, 12, 31}).data()), "12/31/79");
    EXPECT_EQ(YearFromTwoDigits(80), 1980);
    EXPECT_EQ(YearFromTwoDigits(99), 1999);
    EXPECT_EQ(YearFromTwoDigits(0), 2000);
    EXPECT_EQ(YearFromTwoDigits(79), 2079);
}

struct TimeCase {
    const char* entry;  // as the template editor leaves it
    uint8_t hour24;
    uint8_t minute;
    const char* normalised;
};

class ParseTimeCases : public ::testing::TestWithParam<TimeCase> {};

// The clock reads 7:05 pm for the fallbacks.
TEST_P(ParseTimeCases, NormalisesTheEntry) {
    const TimeCase& c = GetParam();
    TimeEntry entry{};
    std::string(c.entry).copy(entry.data(), 7);
    const ParsedTime parsed = ParseTime(entry, ClockTime{19, 5});
    EXPECT_EQ(parsed.enteredHour24, c.hour24);
    EXPECT_EQ(parsed.enteredMinute, c.minute);
    EXPECT_EQ(std::string(entry.data()), c.normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParseTimeCases,
    ::testing::Values(TimeCase{"13:45-m", 13, 45, "01:45pm"},  // 13 is pm whatever the letter
                      TimeCase{"13:45am", 13, 45, "01:45pm"},
                      TimeCase{"20:00-m", 20, 0, "08:00pm"},  // "2" and Enter
                      TimeCase{"00:30pm", 0, 30, "12:30am"},  // hour 0 is 12 am
                      TimeCase{"12:00-m", 0, 0, "12:00am"},   // 12 without p: midnight
                      TimeCase{"12:00Pm", 12, 0, "12:00pm"}, TimeCase{"07:05pm", 19, 5, "07:05pm"},
                      TimeCase{"09:15am", 9, 15, "09:15am"},
                      TimeCase{"25:00-m", 19, 5, "07:05pm"},  // hour 25: the clock's time
                      TimeCase{"24:00-m", 19, 5, "07:05pm"},
                      TimeCase{"10:60am", 19, 5, "07:05pm"}));  // minute 60: the clock's time

struct DateCase {
    const char* entry;
    ClockDate clock;
    uint8_t month;
    uint8_t day;
    uint16_t year;
    const char* normalised;
};

class ParseDateCases : public ::testing::TestWithParam<DateCase> {};

TEST_P(ParseDateCases, NormalisesTheEntry) {
    const DateCase& c = GetParam();
    DateEntry entry{};
    std::string(c.entry).copy(entry.data(), 8);
    const ParsedDate parsed = ParseDate(entry, c.clock);
    EXPECT_EQ(parsed.enteredMonth, c.month);
    EXPECT_EQ(parsed.enteredDay, c.day);
    EXPECT_EQ(parsed.FullYear(), c.year);
    EXPECT_EQ(parsed.enteredYear, c.year - 1900);
    EXPECT_EQ(std::string(entry.data()), c.normalised);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ParseDateCases,
    ::testing::Values(
        // 0, 2, 3, 0 over the clock's date: February 30 clamps to the month's last day.
        DateCase{"02/30/84", {1984, 3, 9}, 2, 29, 1984, "02/29/84"},
        DateCase{"02/30/83", {1983, 3, 9}, 2, 28, 1983, "02/28/83"},
        DateCase{"02/30/26", {2026, 3, 9}, 2, 28, 2026, "02/28/26"},
        DateCase{"02/29/00", {2026, 3, 9}, 2, 29, 2000, "02/29/00"},  // 2000 is a leap year
        DateCase{"12/31/79", {2026, 3, 9}, 12, 31, 2079, "12/31/79"},
        DateCase{"01/01/80", {2026, 3, 9}, 1, 1, 1980, "01/01/80"},
        DateCase{"04/31/26", {2026, 3, 9}, 4, 30, 2026, "04/30/26"},
        // Month 0 or 13, day 0 or 32: the clock's value of that field only.
        DateCase{"13/05/26", {2026, 3, 9}, 3, 5, 2026, "03/05/26"},
        DateCase{"00/05/26", {2026, 3, 9}, 3, 5, 2026, "03/05/26"},
        DateCase{"06/00/26", {2026, 3, 9}, 6, 9, 2026, "06/09/26"},
        DateCase{"06/32/26", {2026, 3, 9}, 6, 9, 2026, "06/09/26"},
        // Day 31 of the clock in a 30-day month typed as the only change.
        DateCase{"04/00/26", {2026, 1, 31}, 4, 30, 2026, "04/30/26"}));

}  // namespace
}  // namespace kestrelon
