// Local time of file timestamps, an hour's offset kept.
#include "platform/dos/host_local_time_cache.h"

#include <optional>

#include "platform/dos/host_attributes.h"

namespace kestrelon::host {
namespace {

constexpr int64_t kSecondsPerHour = 3600;
constexpr auto kUnsignedHour = static_cast<uint64_t>(kSecondsPerHour);
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kKeptNanoseconds = 1'000'000'000;
// Timestamps further from the epoch than this (some 35,000 years) go to the C library as
// they are: the hour's ends and offsets are then never near the limits of the arithmetic.
constexpr int64_t kCachedRange = int64_t{1} << 40;

int64_t FloorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, and back (H. Hinnant's
// days_from_civil and civil_from_days).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDivide(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

LocalTime CivilOf(int64_t localSeconds) {
    const int64_t days = FloorDivide(localSeconds, kSecondsPerDay);
    const int64_t ofDay = localSeconds - days * kSecondsPerDay;
    const int64_t shifted = days + 719468;
    const int64_t era = FloorDivide(shifted, 146097);
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    const int64_t month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year),
            static_cast<int>(month),
            static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1),
            static_cast<int>(ofDay / kSecondsPerHour),
            static_cast<int>(ofDay % kSecondsPerHour / 60),
            static_cast<int>(ofDay % 60)};
}

// How far local time stands ahead of UTC at `when`, as the C library converts it; nothing for
// a leap second (second 60), which no offset gives.
std::optional<int64_t> OffsetAt(time_t when) {
    const LocalTime local = ToLocalTime(when);
    if (local.second > 59) {
        return std::nullopt;
    }
    const int64_t localSeconds =
        DaysFromCivil(local.year, local.month, local.day) * kSecondsPerDay +
        local.hour * kSecondsPerHour + local.minute * 60 + local.second;
    return localSeconds - when;
}

}  // namespace

LocalTime LocalTimeCache::LocalTimeOf(time_t when, int64_t now) {
    if (when <= -kCachedRange || when >= kCachedRange) {
        return ToLocalTime(when);
    }
    // Counted from the start of the range, so that the hour and its place are plain divisions.
    const auto sinceRangeStart = static_cast<uint64_t>(when + kCachedRange);
    const uint64_t index = sinceRangeStart / kUnsignedHour;
    Hour& hour = hours_[index % kHours];
    const int64_t age = now - hour.filledAt;
    if (hour.kind == Hour::Kind::Empty || hour.index != index || age > kKeptNanoseconds ||
        age < -kKeptNanoseconds) {
        Fill(hour, index, now);
    }
    if (hour.kind == Hour::Kind::Changing) {
        return ToLocalTime(when);
    }
    auto ofDay = hour.startOfHour + static_cast<int32_t>(sinceRangeStart % kUnsignedHour);
    LocalTime local = hour.day;
    if (ofDay >= kSecondsPerDay) {
        ofDay -= static_cast<int32_t>(kSecondsPerDay);
        local = hour.nextDay;
    }
    local.hour = ofDay / static_cast<int32_t>(kSecondsPerHour);
    local.minute = ofDay / 60 % 60;
    local.second = ofDay % 60;
    return local;
}

void LocalTimeCache::Fill(Hour& hour, uint64_t index, int64_t now) {
    const int64_t first = static_cast<int64_t>(index * kUnsignedHour) - kCachedRange;
    const std::optional<int64_t> offset = OffsetAt(first);
    hour.index = index;
    hour.filledAt = now;
    if (!offset || OffsetAt(first + kSecondsPerHour - 1) != offset) {
        hour.kind = Hour::Kind::Changing;
        return;
    }
    hour.kind = Hour::Kind::Uniform;
    const LocalTime start = CivilOf(first + *offset);
    hour.startOfHour =
        static_cast<int32_t>(start.hour * kSecondsPerHour + start.minute * 60 + start.second);
    hour.day = start;
    hour.nextDay = CivilOf(first + *offset + kSecondsPerDay);
}

std::pair<uint16_t, uint16_t> LocalTimeCache::DosTimestampOf(time_t when, int64_t now) {
    return host::DosTimestampOf(LocalTimeOf(when, now));
}

}  // namespace kestrelon::host
