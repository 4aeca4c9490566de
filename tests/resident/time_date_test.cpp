// The Time and Date window over the real DOS kernel: the clock is a wall clock the test sets,
// running on with machine time; entries set the DOS clock's offset.
#include <gtest/gtest.h>

#include <string>

#include "browser/page_grid.h"
#include "platform/services/dos_calls.h"
#include "resident/time_date_command.h"
#include "tests/support/utility_pc.h"

namespace kestrelon {
namespace {

using shell_testing::TypeKeys;
using shell_testing::UtilityPc;

class TimeDateWindow : public ::testing::Test {
  protected:
    TimeDateWindow() {
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
            pc.MakeFile(name);
        }
        pc.ShowList();
    }
    // Sets the host's local time, then runs the window over the keys typed.
    void Run(LocalDateTime now, std::string_view keys) {
        pc.clock.Set(now);
        TypeKeys(pc, keys);
        TimeDateCommand(shell);
        EXPECT_TRUE(pc.keyboard.Done()) << "the window closed before the last key";
    }
    DosTime Time() { return DosGetTime(shell.services); }
    DosDate Date() { return DosGetDate(shell.services); }
    std::string TimeField() { return pc.Page().Text(3, 54, 60); }
    std::string DateField() { return pc.Page().Text(4, 54, 61); }

    UtilityPc pc;
    Shell& shell = *pc.shell;
};

constexpr LocalDateTime kMarch1984{1984, 3, 9, 19, 5, 5, 0};

TEST_F(TimeDateWindow, OpensOnTheTimeRowWithTheClocksTimeAndDate) {
    std::string title, time, date, timeBar, dateBar;
    pc.Then([&] {
        title = pc.Page().Text(1, 48, 60);
        time = TimeField();
        date = DateField();
        timeBar = pc.Page().Attrs(3, 45, 63, {{0x07, 'n'}, {0x70, 'w'}});
        dateBar = pc.Page().Attrs(4, 45, 63, {{0x07, 'n'}, {0x70, 'w'}});
    });
    Run(kMarch1984, "<Esc>");
    EXPECT_EQ(title, "TIME and DATE");
    EXPECT_EQ(time, "07:05pm");
    EXPECT_EQ(date, "03/09/84");
    EXPECT_EQ(timeBar, "wnnnnnnnnnnnnnnnnnw") << "the bar covers the 17 inner cells";
    EXPECT_EQ(dateBar, "wwwwwwwwwwwwwwwwwww");
}

TEST_F(TimeDateWindow, TheTimeShownChangesOnItsOwnWhenTheMinuteChanges) {
    std::string before, after;
    Nanoseconds asleep{0};
    pc.Then([&] { before = TimeField(); });
    pc.Then([&] { asleep = pc.pc.machine.Now(); });
    pc.Pause();
    pc.Then([&] {
        asleep = pc.pc.machine.Now() - asleep;
        after = TimeField();
    });
    Run(kMarch1984, "<Esc>");
    EXPECT_EQ(before, "07:05pm");
    EXPECT_EQ(after, "07:06pm");
    // One sleep from 19:05:05 to the next minute, not a poll.
    EXPECT_GE(asleep, std::chrono::seconds(54));
    EXPECT_LE(asleep, std::chrono::seconds(56));
}

struct TimeEntryCase {
    const char* name;
    const char* keys;
    uint8_t hour;
    uint8_t minute;
};

class TimeEntries : public TimeDateWindow, public ::testing::WithParamInterface<TimeEntryCase> {};

TEST_P(TimeEntries, SetTheDosClockNeverTheHosts) {
    const TimeEntryCase& c = GetParam();
    Run(kMarch1984, c.keys);
    TypeKeys(pc, "<Esc>");
    TimeDateCommand(shell);
    const DosTime time = Time();
    EXPECT_EQ(time.hour, c.hour);
    EXPECT_EQ(time.minute, c.minute);
    EXPECT_LE(time.second, 1) << "the seconds start again from 0";
    EXPECT_EQ(pc.clock.Now().hour, 19) << "the host's clock is left alone";
    EXPECT_EQ(Date(), (DosDate{1984, 3, 9, 5})) << "the date runs on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeEntries,
    ::testing::Values(TimeEntryCase{"HourAboveTwelveIsPm", "1345<Enter><Esc>", 13, 45},
                      TimeEntryCase{"OneDigitLeavesTheOthersAtZero", "2<Enter><Esc>", 20, 0},
                      TimeEntryCase{"AmPmLetterTaken", "0930p<Enter><Esc>", 21, 30},
                      TimeEntryCase{"HourTwentyFiveFallsBackToTheClock", "25<Enter><Esc>", 19, 5},
                      TimeEntryCase{"EscEndsTheEntryLikeEnter", "1<Esc><Esc>", 10, 0},
                      TimeEntryCase{"DownAfterTheEntryIsJustAMove", "11<Enter><Down><Esc>", 11, 0}),
    [](const auto& test) { return std::string(test.param.name); });

struct DateEntryCase {
    const char* name;
    LocalDateTime now;
    const char* keys;
    DosDate date;
    const char* shown;
};

class DateEntries : public TimeDateWindow, public ::testing::WithParamInterface<DateEntryCase> {};

TEST_P(DateEntries, SetTheDosDate) {
    const DateEntryCase& c = GetParam();
    std::string shown;
    Run(c.now, c.keys);
    pc.Then([&] { shown = DateField(); });
    TypeKeys(pc, "<Esc>");
    TimeDateCommand(shell);
    DosDate date = Date();
    date.dayOfWeek = 0;
    EXPECT_EQ(date, c.date);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(Time().hour, c.now.hour) << "the time of day runs on";
}

INSTANTIATE_TEST_SUITE_P(Cases, DateEntries,
                         ::testing::Values(DateEntryCase{"LeapFebruary1984",
                                                         kMarch1984,
                                                         "<Enter>0230<Enter><Esc>",
                                                         {1984, 2, 29, 0},
                                                         "02/29/84"},
                                           DateEntryCase{"February1983",
                                                         {1983, 3, 9, 10, 0, 0, 0},
                                                         "<Enter>0230<Enter><Esc>",
                                                         {1983, 2, 28, 0},
                                                         "02/28/83"},
                                           DateEntryCase{"February2026",
                                                         {2026, 3, 9, 10, 0, 0, 0},
                                                         "<Enter>0230<Enter><Esc>",
                                                         {2026, 2, 28, 0},
                                                         "02/28/26"},
                                           DateEntryCase{"OnlyTheMonthKeepsDayAndYear",
                                                         {2026, 3, 9, 10, 0, 0, 0},
                                                         "<Enter>12<Enter><Esc>",
                                                         {2026, 12, 9, 0},
                                                         "12/09/26"},
                                           DateEntryCase{"TwoDigitYearsBelowEightyAreThisCentury",
                                                         kMarch1984,
                                                         "<Enter>010126<Enter><Esc>",
                                                         {2026, 1, 1, 0},
                                                         "01/01/26"},
                                           DateEntryCase{"LeapDayOf2000",
                                                         {2026, 3, 9, 10, 0, 0, 0},
                                                         "<Enter>022900<Enter><Esc>",
                                                         {2000, 2, 29, 0},
                                                         "02/29/00"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TimeDateWindow, ALetterInADigitPositionSoundsTheToneAndIsNotStored) {
    Run(kMarch1984, "1x<Enter><Esc>");
    EXPECT_EQ(pc.Tones().size(), 1u);
    EXPECT_EQ(Time().hour, 10);
    EXPECT_EQ(Time().minute, 0);
}

TEST_F(TimeDateWindow, OtherKeysAreIgnoredAndOnlyEscOnARowCloses) {
    // F1, a letter and Tab on the rows do nothing; Enter moves; the last Esc closes.
    Run(kMarch1984, "<F1>q<Tab><Enter>q<Enter><Esc>");
    EXPECT_TRUE(pc.Tones().empty());
    EXPECT_EQ(Time().hour, 19) << "no entry was made";
}

TEST_F(TimeDateWindow, AfterEscTheListIsRedrawnWithTheCursorOnItsFirstEntry) {
    SetCursorSlot(shell, PageGrid::CellSlot(0, 3));
    ShowCursorBar(shell);
    Run(kMarch1984, "<Esc>");
    EXPECT_EQ(shell.list.cursorSlot, PageGrid::CellSlot(0, 0));
    EXPECT_EQ(pc.Page().Text(4, 45, 63).find("Date:"), std::string::npos);
    EXPECT_EQ(shell.video.attrWindow, 0x70);
    EXPECT_EQ(shell.video.attrNormal, 0x07);
}

}  // namespace
}  // namespace kestrelon
