// DOS attributes, dates and sizes of host files.
#include "platform/dos/host_attributes.h"

#include <charconv>
#include <cstdio>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/host_system_calls.h"

namespace kestrelon::host {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

}  // namespace

std::optional<uint8_t> ParseDosAttribute(std::string_view stored) {
    stored = stored.substr(0, stored.find('\0'));
    if (stored.size() > 2 && stored[0] == '0' && (stored[1] == 'x' || stored[1] == 'X')) {
        stored.remove_prefix(2);
    }
    if (stored.empty() || stored.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    const char* end = stored.data() + stored.size();
    const std::from_chars_result parsed = std::from_chars(stored.data(), end, value, 16);
    if (parsed.ec != std::errc{} || parsed.ptr != end) {
        return std::nullopt;
    }
    return static_cast<uint8_t>(value & 0xFF);
}

std::string FormatDosAttribute(uint8_t attributes) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(attributes));
    return text;
}

uint8_t DosAttributesOf(const struct stat& info, bool dotName, std::optional<uint8_t> stored) {
    const bool directory = S_ISDIR(info.st_mode);
    uint8_t attributes = 0;
    if (stored) {
        attributes = static_cast<uint8_t>(*stored & kStoredAttributeMask);
    } else if (!directory) {
        attributes = AttributeBit(FileAttribute::Archive);
    }
    if (dotName) {
        attributes |= AttributeBit(FileAttribute::Hidden);
    }
    if (directory) {
        attributes |= AttributeBit(FileAttribute::Directory);
    }
    if ((info.st_mode & S_IWUSR) == 0) {
        attributes |= AttributeBit(FileAttribute::ReadOnly);
    }
    return attributes;
}

std::pair<uint16_t, uint16_t> DosTimestampOf(time_t when) {
    return DosTimestampOf(ToLocalTime(when));
}

std::pair<uint16_t, uint16_t> DosTimestampOf(const LocalTime& local) {
    if (local.year < kFirstYear) {
        return {0x0000, 0x0021};  // 1980-01-01 00:00:00
    }
    if (local.year > kLastYear) {
        return {static_cast<uint16_t>((23 << 11) | (59 << 5) | (58 / 2)),
                static_cast<uint16_t>(((kLastYear - kFirstYear) << 9) | (12 << 5) | 31)};
    }
    const auto time =
        static_cast<uint16_t>((local.hour << 11) | (local.minute << 5) | (local.second / 2));
    const auto date =
        static_cast<uint16_t>(((local.year - kFirstYear) << 9) | (local.month << 5) | local.day);
    return {time, date};
}

time_t HostTimeOf(uint16_t time, uint16_t date) {
    LocalTime local;
    local.year = kFirstYear + (date >> 9);
    local.month = (date >> 5) & 0x0F;
    local.day = date & 0x1F;
    local.hour = time >> 11;
    local.minute = (time >> 5) & 0x3F;
    local.second = (time & 0x1F) * 2;
    return FromLocalTime(local);
}

uint64_t FileTimeOf(int64_t seconds, int64_t nanoseconds) {
    // Windows counts file times from 1601; the host from 1970.
    constexpr int64_t kEpochDifferenceSeconds = 11'644'473'600;
    constexpr uint64_t kTicksPerSecond = 10'000'000;
    if (seconds < -kEpochDifferenceSeconds) {
        return 0;
    }
    return static_cast<uint64_t>(seconds + kEpochDifferenceSeconds) * kTicksPerSecond +
           static_cast<uint64_t>(nanoseconds) / 100;
}

uint32_t DosSizeOf(uint64_t size) {
    return size > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

mode_t ModeWithReadOnly(mode_t mode, bool readOnly, mode_t umask) {
    const mode_t permissions = mode & 07777;
    if (readOnly) {
        return permissions & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    }
    return permissions | S_IWUSR | (static_cast<mode_t>(S_IWGRP | S_IWOTH) & ~umask);
}

}  // namespace kestrelon::host
