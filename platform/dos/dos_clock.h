// The DOS date and time: the host's local time plus an offset that setting the date or time
// moves. The host's own clock is never set.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace kestrelon {

struct LocalDateTime {
    uint16_t year = 1980;
    uint8_t month = 1;  // 1-12
    uint8_t day = 1;    // 1-31
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// Where the wall-clock time comes from: the host's local time, or a fixed time in tests.
class WallClock {
  public:
    virtual ~WallClock() = default;
    virtual LocalDateTime Now() = 0;
};

// The host's local time, through the C library. The time zone is read again once a second, not
// at every call: a walk asks the time at every directory, and each read stats the zone's file.
class HostLocalClock : public WallClock {
  public:
    LocalDateTime Now() override;

  private:
    std::optional<std::time_t> zoneReadAt_;  // the second of the last read
};

enum class ClockChange : uint8_t { Done, Invalid };

class DosClock {
  public:
    explicit DosClock(WallClock& source) : source_(source) {}

    LocalDateTime Now() const;
    // 0 = Sunday.
    static uint8_t DayOfWeek(const LocalDateTime& at);

    // Moves the offset so that the date reads as given and the time of day runs on.
    ClockChange SetDate(uint16_t year, uint8_t month, uint8_t day);
    // Moves the offset so that the time reads as given and the date runs on.
    ClockChange SetTime(uint8_t hour, uint8_t minute, uint8_t second, uint8_t hundredths);

  private:
    WallClock& source_;
    int64_t offsetCentiseconds_ = 0;
};

}  // namespace kestrelon
