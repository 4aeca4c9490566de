// The searches' local times against the C library's own conversion of every timestamp: around
// changes of summer time, zones of odd offsets, a leap second, and the ends of the DOS range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/host_attributes.h"
#include "platform/dos/host_local_time_cache.h"

namespace kestrelon::host {
namespace {

// Sets TZ for the test and puts back what it was.
class ZoneGuard {
  public:
    ZoneGuard() {
        if (const char* zone = std::getenv("TZ")) {
            saved_ = zone;
        }
    }
    ~ZoneGuard() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void Set(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

constexpr int64_t kSecond = 1'000'000'000;
constexpr time_t kHour = 3600;
constexpr time_t kDay = 86400;

// The host time of January 1st's midnight, local time.
time_t LocalMidnight(int year) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mday = 1;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

TEST(LocalTimeCache, GivesTheCLibrarysLocalTimeForEveryTimestamp) {
    ZoneGuard guard;
    const char* const zones[] = {
        "UTC0",
        "Europe/Berlin",
        "America/New_York",
        "Australia/Lord_Howe",                              // summer time of half an hour
        "Asia/Kathmandu",                                   // +05:45
        "America/St_Johns",                                 // -03:30, with summer time
        "Pacific/Chatham",                                  // +12:45 / +13:45
        "right/Europe/London",                              // leap seconds counted
        "XST-5:30XDT-6:15,M3.5.0/2:17:31,M10.5.0/3:05:09",  // changes at odd seconds
    };
    // Windows of every second: changes of summer time in 2024, the leap second at the end of
    // 2016, and the ends of the DOS range in the zone's own local time.
    struct Window {
        time_t from;
        time_t to;
    };
    const auto around = [](time_t at) { return Window{at - 2 * kHour, at + 2 * kHour}; };
    const Window changes[] = {
        around(1711846800),                                // 2024-03-31 01:00 UTC, Europe
        around(1729990800),                                // 2024-10-27 01:00 UTC
        around(1710054000),                                // 2024-03-10 07:00 UTC, America
        around(1730613600),                                // 2024-11-03 06:00 UTC
        {1712412000 - 2 * kHour, 1712415600 + 2 * kHour},  // 2024-04-06 14:00, 15:00 UTC
        around(1711831651),                                // the odd rule's, at 20:47:31
        around(1729975809),                                // and at 20:50:09 UTC
        around(1483228800),                                // 2017-01-01 00:00:00 UTC
    };
    for (const char* zone : zones) {
        ZoneGuard::Set(zone);
        LocalTimeCache cache;
        std::vector<Window> windows(std::begin(changes), std::end(changes));
        windows.push_back(around(LocalMidnight(1980)));
        windows.push_back(around(LocalMidnight(2108)));
        std::vector<time_t> times;
        for (const Window& window : windows) {
            for (time_t at = window.from; at < window.to; ++at) {
                times.push_back(at);
            }
        }
        // And a spread over the whole range, before and after it, and far outside it.
        for (time_t at = LocalMidnight(1979); at < LocalMidnight(2109); at += 7 * kDay + 3607) {
            times.push_back(at);
        }
        for (const time_t far : {time_t{0}, time_t{-1}, time_t{-5000000000}, time_t{1} << 41,
                                 -(time_t{1} << 41), time_t{1} << 62}) {
            times.push_back(far);
        }
        size_t wrong = 0;
        for (const time_t at : times) {
            const LocalTime expected = ToLocalTime(at);
            const LocalTime got = cache.LocalTimeOf(at, 0);
            const bool same = got.year == expected.year && got.month == expected.month &&
                              got.day == expected.day && got.hour == expected.hour &&
                              got.minute == expected.minute && got.second == expected.second;
            if (!same || cache.DosTimestampOf(at, 0) != DosTimestampOf(at)) {
                if (++wrong <= 5) {
                    ADD_FAILURE() << zone << ": " << at << " is " << expected.year << "-"
                                  << expected.month << "-" << expected.day << " " << expected.hour
                                  << ":" << expected.minute << ":" << expected.second
                                  << ", the cache says " << got.year << "-" << got.month << "-"
                                  << got.day << " " << got.hour << ":" << got.minute << ":"
                                  << got.second;
                }
            }
        }
        EXPECT_EQ(wrong, 0u) << zone;
    }
}

TEST(LocalTimeCache, SeesAChangedZoneOnceItsHourHasAged) {
    ZoneGuard guard;
    ZoneGuard::Set("UTC0");
    LocalTimeCache cache;
    const time_t noon = 1718798400;  // 2024-06-19 12:00:00 UTC
    EXPECT_EQ(cache.LocalTimeOf(noon, 0).hour, 12);
    ZoneGuard::Set("Asia/Tokyo");
    EXPECT_EQ(cache.LocalTimeOf(noon, 2 * kSecond).hour, 21) << "an hour is kept for a second";
    EXPECT_EQ(cache.LocalTimeOf(noon + 60, 2 * kSecond).minute, 1);
}

}  // namespace
}  // namespace kestrelon::host
