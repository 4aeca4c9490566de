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
    if (snapshots_.size() >= capacity_ && !ages_.empty()) {
        snapshots_.erase(ages_.back());
        ages_.pop_back();
    }
    uint32_t key = nextKey_++;
    if (nextKey_ == 0) {
        nextKey_ = 1;
    }
    ages_.push_front(key);
    snapshots_.insert_or_assign(key, Snapshot{std::move(search), ages_.begin()});
    return key;
}

DirectorySearch* SearchSnapshots::Find(uint32_t key) {
    auto found = snapshots_.find(key);
    if (found == snapshots_.end()) {
        return nullptr;
    }
    ages_.splice(ages_.begin(), ages_, found->second.age);
    return &found->second.search;
}

void SearchSnapshots::Drop(uint32_t key) {
    auto found = snapshots_.find(key);
    if (found != snapshots_.end()) {
        ages_.erase(found->second.age);
        snapshots_.erase(found);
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
