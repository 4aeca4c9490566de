// What Purge and Find keep from one use to the next: the last filespec and the last drive
// chosen, and Purge's counts for the run in progress.
#pragma once

#include <array>
#include <cstdint>

#include "browser/entry_table.h"
#include "browser/prompt_state.h"

namespace kestrelon {

inline constexpr uint8_t kPurgeSpecLength = 64;

struct PurgeState {
    std::array<char, kPurgeSpecLength + 1> purgeSpec{};  // empty: the prompt offers defaultFilespec
    DriveChoice driveChoice{};
    uint16_t purgeCount = 0;     // files deleted in the current Purge
    uint8_t purgeDeleted = 0;    // FFh once the current Purge has deleted a file
    uint8_t purgeNoneFound = 0;  // FFh when the filespec matched no file
};

struct FindState {
    std::array<char, kFilespecBufferSize> findSpec{};  // empty: the prompt offers defaultFilespec
    DriveChoice driveChoice{};
};

}  // namespace kestrelon
