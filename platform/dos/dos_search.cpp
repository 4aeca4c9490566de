// Search snapshots and the DTA bytes of Find First / Find Next.
#include "platform/dos/dos_search.h"

#include <array>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/dos/host_attributes.h"

namespace kestrelon {

namespace {

FarPtr At(FarPtr dta, DtaField field) {
    return dta + static_cast<uint16_t>(field);
}

// Little-endian fields of a block of DTA bytes, laid out in place and written or read at once.
void Put16(std::span<uint8_t> bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::span<uint8_t> bytes, size_t at, uint32_t value) {
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

uint32_t Get32(std::span<const uint8_t> bytes, size_t at) {
    return bytes[at] | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
           (uint32_t{bytes[at + 3]} << 24);
}

// The offset of a field within a block that starts at `first`.
constexpr size_t Within(DtaField field, DtaField first) {
    return static_cast<size_t>(field) - static_cast<size_t>(first);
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
    // The key names its place (key % places), so that a search is found without a scan; the
    // round above it tells the searches that had the place before apart.
    const uint64_t places = keys_.size();
    uint64_t key = nextRound_++ * places + place;
    if (key == 0 || key > UINT32_MAX) {
        nextRound_ = 1;
        key = nextRound_++ * places + place;
    }
    keys_[place] = static_cast<uint32_t>(key);
    uses_[place] = ++useClock_;
    searches_[place] = std::move(search);
    return static_cast<uint32_t>(key);
}

std::optional<size_t> SearchSnapshots::PlaceOf(uint32_t key) const {
    const size_t place = key % keys_.size();
    if (key == 0 || keys_[place] != key) {
        return std::nullopt;
    }
    return place;
}

DirectorySearch* SearchSnapshots::Find(uint32_t key) {
    const std::optional<size_t> place = PlaceOf(key);
    if (!place) {
        return nullptr;
    }
    uses_[*place] = ++useClock_;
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
    std::array<uint8_t, Within(DtaField::Attribute, DtaField::Drive)> state{};
    state[0] = drive;
    for (size_t i = 0; i < 11; ++i) {
        state[Within(DtaField::Pattern, DtaField::Drive) + i] =
            i < pattern11.size() ? static_cast<uint8_t>(pattern11[i]) : ' ';
    }
    state[Within(DtaField::SearchAttribute, DtaField::Drive)] = attribute;
    Put32(state, Within(DtaField::SnapshotKey, DtaField::Drive), position.key);
    Put32(state, Within(DtaField::NextIndex, DtaField::Drive), position.next);
    memory.WriteBlock(At(dta, DtaField::Drive), state);
}

SearchPosition ReadSearchPosition(const Memory& memory, FarPtr dta) {
    std::array<uint8_t, Within(DtaField::Attribute, DtaField::SnapshotKey)> position{};
    memory.ReadBlock(At(dta, DtaField::SnapshotKey), position);
    return SearchPosition{Get32(position, 0),
                          Get32(position, Within(DtaField::NextIndex, DtaField::SnapshotKey))};
}

void WriteSearchNext(Memory& memory, FarPtr dta, uint32_t next) {
    std::array<uint8_t, 4> bytes{};
    Put32(bytes, 0, next);
    memory.WriteBlock(At(dta, DtaField::NextIndex), bytes);
}

void WriteFoundEntry(Memory& memory, FarPtr dta, const FoundEntry& entry) {
    std::array<uint8_t, Within(DtaField::Name, DtaField::Attribute) + kDtaNameBytes> found{};
    found[0] = entry.attributes;
    Put16(found, Within(DtaField::Time, DtaField::Attribute), entry.time);
    Put16(found, Within(DtaField::Date, DtaField::Attribute), entry.date);
    Put32(found, Within(DtaField::Size, DtaField::Attribute), host::DosSizeOf(entry.size));
    const size_t name = Within(DtaField::Name, DtaField::Attribute);
    for (size_t i = 0; i < entry.name.size() && i + 1 < kDtaNameBytes; ++i) {
        found[name + i] = static_cast<uint8_t>(entry.name[i]);
    }
    memory.WriteBlock(At(dta, DtaField::Attribute), found);
}

}  // namespace kestrelon
