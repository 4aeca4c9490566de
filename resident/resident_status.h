// What the host may read of the installed program's state, and nothing more: whether the
// pop-up is up, whether the hotkey asks for it, and how long until the blanking timeout
// switches the display off. The host waits on these; it never changes them.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrelon {

struct Resident;

class ResidentStatus {
  public:
    explicit ResidentStatus(const Resident& resident) : resident_(resident) {}

    bool PopupActive() const;
    bool HotkeyRequested() const;
    // Timer ticks from now until the display is blanked; nothing while blanking is off (no T
    // switch).
    std::optional<uint64_t> TicksUntilBlank() const;

  private:
    const Resident& resident_;
};

}  // namespace kestrelon
