// DOS 7's long-name searches (714Eh, 714Fh, 71A1h): unlike a DTA search, each lives under a
// handle of its own from Find First until the program closes it, or ends. A search that is
// over lets go of its directory at once, and its handle answers "no more files" until it is
// closed. At most kLongSearchCapacity are open at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dos/directory_search.h"

namespace kestrelon {

inline constexpr size_t kLongSearchCapacity = 64;

struct LongSearch {
    std::optional<DirectorySearch> search;  // nothing once the search is over
    uint32_t position = 0;
    uint8_t required = 0;  // attribute bits every entry found must have
    uint16_t owner = 0;    // the PSP of the program that started it
};

class LongSearches {
  public:
    // The new search's handle (from 1 up, the lowest free), or nothing when all are taken.
    std::optional<uint16_t> Add(LongSearch search);
    // The open search under `handle`, or null.
    LongSearch* Find(uint16_t handle);
    // False when no search is open under `handle`.
    bool Close(uint16_t handle);
    void CloseOwnedBy(uint16_t psp);
    size_t Count() const;

  private:
    std::vector<std::optional<LongSearch>> slots_;  // handle - 1
};

}  // namespace kestrelon
