// The host's read-only view of the resident state.
#include "resident/resident_status.h"

#include "resident/resident_state.h"

namespace kestrelon {

bool ResidentStatus::PopupActive() const {
    return resident_.hotkey.popupActive == kFlagSet;
}

bool ResidentStatus::HotkeyRequested() const {
    return resident_.hotkey.hotkeyRequest == kFlagSet;
}

std::optional<uint64_t> ResidentStatus::TicksUntilBlank() const {
    const BlankingState& blanking = resident_.blanking;
    if (blanking.blankingEnabled != kFlagSet) {
        return std::nullopt;
    }
    return uint64_t{blanking.blankCountdown} + blanking.reblankCounter + 1;
}

}  // namespace kestrelon
