// The long name of the entry under the cursor bar: asked of DOS (7160h, the long path of the
// entry) when the bar comes to another entry, and kept for the status line when the host name
// says more than the 8.3 name shows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/entry_table.h"

namespace kestrelon {

struct BrowserContext;

// KESTRELON_LONG_NAMES: whether the status line shows the long name.
enum class LongNames : uint8_t {
    Shown,
    Off,  // the status text always, and no query
};

struct LongNameState {
    LongNames setting = LongNames::Shown;
    // The DOS path last asked about; empty when the next bar asks again.
    std::array<char, kPathBufferSize> askedPath{};
};

// The text for the status line from the long path DOS gave and the entry's NAME.EXT: the last
// name of the path, cut to the message line; empty when it equals the 8.3 name but for case.
std::string LongNameToShow(std::string_view longPath, std::string_view shortName);

// Brings statusNotes.longName to the entry under the bar, asking DOS only when the bar's
// entry is another than the one last asked about. True when the text changed.
bool UpdateLongName(BrowserContext& shell);

// A new reading: the next bar asks again, since the same 8.3 name may now be another file.
void ForgetLongName(BrowserContext& shell);

}  // namespace kestrelon
