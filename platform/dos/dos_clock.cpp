// DOS date and time over an injected wall clock and a signed offset.
#include "platform/dos/dos_clock.h"

#include <chrono>
#include <ctime>

namespace kestrelon {

namespace {

constexpr int64_t kCentisecondsPerDay = 24LL * 60 * 60 * 100;

// Local date and time as centiseconds since 1970-01-01 of a calendar without zones.
int64_t ToCentiseconds(const LocalDateTime& at) {
    using namespace std::chrono;
    sys_days day = year_month_day{year{at.year}, month{at.month}, std::chrono::day{at.day}};
    int64_t days = day.time_since_epoch().count();
    return days * kCentisecondsPerDay + ((at.hour * 60LL + at.minute) * 60 + at.second) * 100 +
           at.hundredths;
}

LocalDateTime FromCentiseconds(int64_t value) {
    using namespace std::chrono;
    int64_t days = value / kCentisecondsPerDay;
    int64_t rest = value % kCentisecondsPerDay;
    if (rest < 0) {
        rest += kCentisecondsPerDay;
        --days;
    }
    year_month_day date{sys_days{std::chrono::days{days}}};
    LocalDateTime at;
    at.year = static_cast<uint16_t>(static_cast<int>(date.year()));
    at.month = static_cast<uint8_t>(static_cast<unsigned>(date.month()));
    at.day = static_cast<uint8_t>(static_cast<unsigned>(date.day()));
    at.hundredths = static_cast<uint8_t>(rest % 100);
    rest /= 100;
    at.second = static_cast<uint8_t>(rest % 60);
    rest /= 60;
    at.minute = static_cast<uint8_t>(rest % 60);
    at.hour = static_cast<uint8_t>(rest / 60);
    return at;
}

}  // namespace

LocalDateTime HostLocalClock::Now() {
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    if (zoneReadAt_ != seconds) {
        tzset();
        zoneReadAt_ = seconds;
    }
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        local = std::tm{};
    }
    auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(sinceSecond).count() / 10;
    LocalDateTime at;
    at.year = static_cast<uint16_t>(local.tm_year + 1900);
    at.month = static_cast<uint8_t>(local.tm_mon + 1);
    at.day = static_cast<uint8_t>(local.tm_mday);
    at.hour = static_cast<uint8_t>(local.tm_hour);
    at.minute = static_cast<uint8_t>(local.tm_min);
    at.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);  // leap second
    at.hundredths = static_cast<uint8_t>(hundredths < 0 ? 0 : hundredths > 99 ? 99 : hundredths);
    return at;
}

LocalDateTime DosClock::Now() const {
    return FromCentiseconds(ToCentiseconds(source_.Now()) + offsetCentiseconds_);
}

uint8_t DosClock::DayOfWeek(const LocalDateTime& at) {
    using namespace std::chrono;
    sys_days day = year_month_day{year{at.year}, month{at.month}, std::chrono::day{at.day}};
    return static_cast<uint8_t>(weekday{day}.c_encoding());
}

ClockChange DosClock::SetDate(uint16_t year, uint8_t month, uint8_t day) {
    std::chrono::year_month_day date{std::chrono::year{year}, std::chrono::month{month},
                                     std::chrono::day{day}};
    if (year < 1980 || year > 2099 || !date.ok()) {
        return ClockChange::Invalid;
    }
    LocalDateTime target = Now();
    target.year = year;
    target.month = month;
    target.day = day;
    offsetCentiseconds_ = ToCentiseconds(target) - ToCentiseconds(source_.Now());
    return ClockChange::Done;
}

ClockChange DosClock::SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths) {
    if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) {
        return ClockChange::Invalid;
    }
    LocalDateTime target = Now();
    target.hour = hour;
    target.minute = minute;
    target.second = second;
    target.hundredths = hundredths;
    offsetCentiseconds_ = ToCentiseconds(target) - ToCentiseconds(source_.Now());
    return ClockChange::Done;
}

}  // namespace kestrelon
