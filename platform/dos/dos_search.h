// Find First / Find Next: each search is kept under a key held in the first 21 bytes of the DTA
// with its position, so two searches on two DTAs never disturb each other, and a copy of a DTA
// goes on from where it was copied. A search is dropped when it is over; at most a fixed number
// live at once (least recently used goes first).
#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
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

class SearchSnapshots {
  public:
    explicit SearchSnapshots(size_t capacity = 64) : capacity_(capacity) {}

    // Keeps the search; the key is never 0.
    uint32_t Add(DirectorySearch search);
    // The search under `key`, or null when it is gone.
    DirectorySearch* Find(uint32_t key);
    void Drop(uint32_t key);
    size_t Count() const { return snapshots_.size(); }

  private:
    struct Snapshot {
        DirectorySearch search;
        std::list<uint32_t>::iterator age;
    };
    size_t capacity_;
    uint32_t nextKey_ = 1;
    std::list<uint32_t> ages_;  // most recently used first
    std::unordered_map<uint32_t, Snapshot> snapshots_;
};

// DTA access.
void WriteSearchState(Memory& memory, FarPtr dta, uint8_t drive, const std::string& pattern11,
                      uint8_t attribute, SearchPosition position);
SearchPosition ReadSearchPosition(const Memory& memory, FarPtr dta);
void WriteFoundEntry(Memory& memory, FarPtr dta, const FoundEntry& entry);

}  // namespace kestrelon
