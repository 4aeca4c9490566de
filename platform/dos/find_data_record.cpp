// The find-data record: attributes, the times (no creation or access time is kept: 0, as 71A6h
// gives them), the 64-bit size, the host name in code page 437 as the full name, and the 8.3
// name as the short one where it differs from the full name.
#include "platform/dos/find_data_record.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/dos/host_name_cp437.h"

namespace kestrelon {

namespace record = dos::find_data_record;

namespace {

void Write32(Memory& memory, FarPtr at, uint32_t value) {
    memory.Write16(at, static_cast<uint16_t>(value));
    memory.Write16(at + 2, static_cast<uint16_t>(value >> 16));
}

void Write64(Memory& memory, FarPtr at, uint64_t value) {
    Write32(memory, at, static_cast<uint32_t>(value));
    Write32(memory, at + 4, static_cast<uint32_t>(value >> 32));
}

void WriteName(Memory& memory, FarPtr at, std::string_view name, uint16_t bytes) {
    memory.WriteString(at, name.substr(0, bytes - 1u));
}

}  // namespace

uint16_t WriteFindData(Memory& memory, FarPtr at, const FoundEntry& entry,
                       record::DateTimeFormat format) {
    for (uint16_t i = 0; i < record::kRecordSize; ++i) {
        memory.Write8(at + i, 0);
    }
    Write32(memory, at + record::kAttributes, entry.attributes);
    const uint64_t written = format == record::DateTimeFormat::Dos
                                 ? (uint64_t{entry.date} << 16) | entry.time
                                 : entry.writeTime;
    Write64(memory, at + record::kWriteTime, written);
    Write32(memory, at + record::kSizeHigh, static_cast<uint32_t>(entry.size >> 32));
    Write32(memory, at + record::kSizeLow, static_cast<uint32_t>(entry.size));

    uint16_t flags = 0;
    std::string longName = entry.name;
    if (!entry.hostName.empty()) {
        Cp437Name converted = ConvertHostName(entry.hostName);
        longName = std::move(converted.text);
        flags = converted.standIns ? record::kLongNameStandIns : 0;
    }
    WriteName(memory, at + record::kLongName, longName, record::kLongNameBytes);
    if (longName != entry.name) {
        WriteName(memory, at + record::kShortName, entry.name, record::kShortNameBytes);
    }
    return flags;
}

}  // namespace kestrelon
