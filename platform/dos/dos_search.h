// Find First / Find Next: each search is kept under a key held in the first 21 bytes of the DTA
// with its position, so two searches on two DTAs never disturb each other, and a copy of a DTA
// goes on from where it was copied. A search is dropped when it is over; at most a fixed number
// live at once (least recently used goes first).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dos/dta_layout.h"
#include "platform/dos/file_system.h"
#include "platform/far_pointer.h"
#include "platform/memory.h"

namespace kestrelon {

struct SearchPosition {
    uint32_t key = 0;  // 0: no snapshot (the search is over)
    uint32_t next = 0;
};

// The searches live in a fixed row of places, found by a scan of their keys: a search is kept
// and dropped once per directory and found once per entry, most often the one found last, so
// no place is allocated or hashed for it.
class SearchSnapshots {
  public:
    explicit SearchSnapshots(size_t capacity = 64)
        : keys_(std::max<size_t>(capacity, 1)), uses_(keys_.size()), searches_(keys_.size()) {}

    // Keeps the search; the key is never 0.
    uint32_t Add(DirectorySearch search);
    // The search under `key`, or null when it is gone.
    DirectorySearch* Find(uint32_t key);
    void Drop(uint32_t key);
    size_t Count() const { return count_; }

  private:
    std::optional<size_t> PlaceOf(uint32_t key) const;

    std::vector<uint32_t> keys_;  // 0: the place is free
    std::vector<uint64_t> uses_;  // when each place was last added or found
    std::vector<DirectorySearch> searches_;
    size_t count_ = 0;
    uint64_t useClock_ = 0;
    uint64_t nextRound_ = 1;
};

// DTA access.
void WriteSearchState(Memory& memory, FarPtr dta, uint8_t drive, const std::string& pattern11,
                      uint8_t attribute, SearchPosition position);
SearchPosition ReadSearchPosition(const Memory& memory, FarPtr dta);
// Moves the search state's position on; the rest stays as Find First left it.
void WriteSearchNext(Memory& memory, FarPtr dta, uint32_t next);
void WriteFoundEntry(Memory& memory, FarPtr dta, const FoundEntry& entry);

}  // namespace kestrelon
