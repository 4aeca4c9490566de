// Search snapshots and the DTA bytes of Find First / Find Next.
#include "platform/dos/dos_search.h"

#include <array>
#include <utility>

#include "platform/dos/host_attributes.h"

namespace kestrelon {

namespace {

FarPtr At(FarPtr dta, DtaField field) {
    return dta + static_cast<uint16_t>(field);
}

void Write32(Memory& memory, FarPtr at, uint32_t value) {
    memory.Write16(at, static_cast<uint16_t>(value));
    memory.Write16(at + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t Read32(const Memory& memory, FarPtr at) {
    return memory.Read16(at) | (uint32_t{memory.Read16(at + 2)} << 16);
}

}  // namespace

uint32_t SearchSnapshots::Add(DirectorySearch search) {
    // A free place, or the least recently used one.
    size_t place = 0;
    for (size_t at = 0; at < keys_.size(); ++at) {
        if (keys_[at] == 0) {
            place = at;
            break;
        }
        if (uses_[at] < uses_[place]) {
            place = at;
        }
    }
    if (keys_[place] == 0) {
        ++count_;
    }
    const uint32_t key = nextKey_++;
    if (nextKey_ == 0) {
        nextKey_ = 1;
    }
    keys_[place] = key;
    uses_[place] = ++useClock_;
    searches_[place] = std::move(search);
    lastFound_ = place;
    return key;
}

std::optional<size_t> SearchSnapshots::PlaceOf(uint32_t key) const {
    if (key == 0) {
        return std::nullopt;
    }
    if (lastFound_ < keys_.size() && keys_[lastFound_] == key) {
        return lastFound_;
    }
    for (size_t at = 0; at < keys_.size(); ++at) {
        if (keys_[at] == key) {
            return at;
        }
    }
    return std::nullopt;
}

DirectorySearch* SearchSnapshots::Find(uint32_t key) {
    const std::optional<size_t> place = PlaceOf(key);
    if (!place) {
        return nullptr;
    }
    uses_[*place] = ++useClock_;
    lastFound_ = *place;
    return &searches_[*place];
}

void SearchSnapshots::Drop(uint32_t key) {
    if (const std::optional<size_t> place = PlaceOf(key)) {
        keys_[*place] = 0;
        searches_[*place] = DirectorySearch{};  // its descriptors closed now, not when reused
        --count_;
    }
}

void WriteSearchState(Memory& memory, FarPtr dta, uint8_t drive, const std::string& pattern11,
                      uint8_t attribute, SearchPosition position) {
    memory.Write8(At(dta, DtaField::Drive), drive);
    for (uint16_t i = 0; i < 11; ++i) {
        memory.Write8(At(dta, DtaField::Pattern) + i,
                      i < pattern11.size() ? static_cast<uint8_t>(pattern11[i]) : ' ');
    }
    memory.Write8(At(dta, DtaField::SearchAttribute), attribute);
    Write32(memory, At(dta, DtaField::SnapshotKey), position.key);
    Write32(memory, At(dta, DtaField::NextIndex), position.next);
}

SearchPosition ReadSearchPosition(const Memory& memory, FarPtr dta) {
    return SearchPosition{Read32(memory, At(dta, DtaField::SnapshotKey)),
                          Read32(memory, At(dta, DtaField::NextIndex))};
}

void WriteFoundEntry(Memory& memory, FarPtr dta, const FoundEntry& entry) {
    memory.Write8(At(dta, DtaField::Attribute), entry.attributes);
    memory.Write16(At(dta, DtaField::Time), entry.time);
    memory.Write16(At(dta, DtaField::Date), entry.date);
    Write32(memory, At(dta, DtaField::Size), host::DosSizeOf(entry.size));
    std::array<uint8_t, kDtaNameBytes> name{};
    for (size_t i = 0; i < entry.name.size() && i + 1 < name.size(); ++i) {
        name[i] = static_cast<uint8_t>(entry.name[i]);
    }
    memory.WriteBlock(At(dta, DtaField::Name), name);
}

}  // namespace kestrelon
