// What the switches of the command tail choose: execute-only, blanking, the black-and-white
// composite monitor, and the initial sort order.
#pragma once

#include <cstdint>

#include "browser/sort_settings.h"
#include "screen/video_state.h"

namespace kestrelon {

struct Settings {
    uint8_t executeOnly = kFlagClear;      // X: run the shell once instead of installing
    uint8_t blankingEnabled = kFlagClear;  // T: blank the screen after five idle minutes
    uint8_t compositeBW = kFlagClear;      // B: black-and-white composite monitor ...
    uint8_t monoMode = kFlagClear;         // ... shown with the monochrome attribute set
    SortSettings sort;                     // N, F, E, C, S, A, D

    bool operator==(const Settings&) const = default;
};

}  // namespace kestrelon
