// What the status line shows in place of the status text: the notice of a listing cut at the
// table's size until the next key, otherwise the host name of the entry under the cursor bar.
#pragma once

#include <array>
#include <cstdint>

#include "screen/video_state.h"

namespace kestrelon {

struct ScreenContext;

// Row 24 is written from column 2 to 77.
inline constexpr size_t kMessageLineWidth = 76;

struct StatusNotes {
    // The bar's entry's host name in CP437, cut to the line, zero-terminated; empty while the
    // entry's 8.3 name is its name.
    std::array<char, kMessageLineWidth + 1> longName{};
    uint8_t cutNotice = kFlagClear;  // FFh from a reading that left entries out to the next key
};

// Ends the cut notice on a key: the flag is cleared and, when it was set, the status line is
// shown again.
void EndCutNotice(ScreenContext& shell);

}  // namespace kestrelon
