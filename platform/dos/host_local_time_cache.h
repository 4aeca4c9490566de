// Local time of file timestamps for searches, which convert one timestamp per entry. The C
// library's conversion is asked at both ends of a timestamp's hour (UTC); where local time runs
// that far ahead of UTC at both ends, every timestamp of the hour is that offset plus calendar
// arithmetic. An hour in which the offset changes (a change of summer time, of zone, a leap
// second) is left to the C library for each of its timestamps. An hour is kept for a second of
// real time, so a change of the time zone shows as soon as the C library sees it.
//
// What the two ends cannot show is an offset that changes and changes back inside one hour: no
// zone of the time zone database has two changes less than two hours apart from 1980 to 2107;
// only a TZ rule written by hand with a summer time shorter than an hour has them.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <utility>

#include "platform/dos/host_system_calls.h"

namespace kestrelon::host {

class LocalTimeCache {
  public:
    // `when` in local time, as ToLocalTime gives it; `now` is the real clock in nanoseconds.
    LocalTime LocalTimeOf(time_t when, int64_t now);
    // `when` as DOS (time, date), as DosTimestampOf gives them.
    std::pair<uint16_t, uint16_t> DosTimestampOf(time_t when, int64_t now);

  private:
    // An hour of UTC whose local time runs at one offset: the local date and time of day at
    // its start, and the date after, where the hour's local time passes midnight.
    struct Hour {
        uint64_t index = 0;  // hours of UTC since the start of the range kept
        int64_t filledAt = 0;
        enum class Kind : uint8_t { Empty, Uniform, Changing } kind = Kind::Empty;
        int32_t startOfHour = 0;  // seconds into the local day
        LocalTime day;            // the local date at the start (its time of day unused)
        LocalTime nextDay;
    };
    void Fill(Hour& hour, uint64_t index, int64_t now);

    static constexpr size_t kHours = 16;
    std::array<Hour, kHours> hours_{};
};

}  // namespace kestrelon::host
