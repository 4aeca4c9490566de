// DOS attributes, dates and sizes of host files: read-only from the owner's write permission,
// hidden/system/archive from the extended attribute user.DOSATTRIB ("0x%x", the form Samba and
// DOSBox read), directory from the type; host times as packed DOS dates in local time.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/dos/dos_attributes.h"

namespace kestrelon::host {

struct LocalTime;

inline constexpr const char* kDosAttributeName = "user.DOSATTRIB";

// The bits user.DOSATTRIB keeps for us: hidden, system, archive.
inline constexpr uint8_t kStoredAttributeMask =
    FileAttribute::Hidden | FileAttribute::System | FileAttribute::Archive;

// The attribute bits in a stored value: Samba's binary form begins with the same hex text, so
// only the text up to the first NUL is read. Nothing for a value that is not such a text.
std::optional<uint8_t> ParseDosAttribute(std::string_view stored);
std::string FormatDosAttribute(uint8_t attributes);

// The DOS attribute byte of a file or directory. `stored` is what user.DOSATTRIB holds, if set.
uint8_t DosAttributesOf(const struct stat& info, bool dotName, std::optional<uint8_t> stored);

// Host seconds as DOS (time, date) in local time, clamped to 1980-01-01 00:00:00 ...
// 2107-12-31 23:59:58.
std::pair<uint16_t, uint16_t> DosTimestampOf(time_t when);
// A local time as DOS (time, date), clamped the same way.
std::pair<uint16_t, uint16_t> DosTimestampOf(const LocalTime& local);
// DOS (time, date) in local time as host seconds.
time_t HostTimeOf(uint16_t time, uint16_t date);

// Host seconds and nanoseconds as a DOS 7 file time: 100 ns units since 1601-01-01 (UTC), 0
// for a time before that.
uint64_t FileTimeOf(int64_t seconds, int64_t nanoseconds);

// A size as DOS shows it: above 4 GiB - 1 it stays at FFFFFFFFh.
uint32_t DosSizeOf(uint64_t size);

// The host mode after setting or clearing DOS's read-only bit: setting clears every write bit;
// clearing gives the owner write back, and group and other what the umask allows.
mode_t ModeWithReadOnly(mode_t mode, bool readOnly, mode_t umask);

}  // namespace kestrelon::host
