// The terminal taken from the child while the pop-up (or the blanked display) covers its
// screen, and given back. Over a child on the normal screen of a terminal that has an
// alternate screen, the cover is drawn there: leaving it, the terminal gives back its own
// screen, cursor and scrollback exactly, whatever resizes came between, and what the child
// wrote meanwhile is held and written after it, so that the normal screen ends as if the
// cover had never been. Over a child on the alternate screen, or where the terminal has none,
// the child's screen is painted back from the shadow.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/alternate_screen.h"
#include "host/terminal_modes.h"
#include "host/vterm_shadow.h"

namespace kestrelon {

enum class CoverKind : uint8_t {
    AlternateScreen,  // the terminal keeps the child's screen
    PaintBack,        // the shadow draws it again
};

class ScreenCover {
  public:
    explicit ScreenCover(std::optional<AlternateScreenCodes> alternateScreen)
        : alternateScreen_(std::move(alternateScreen)) {}

    bool Covered() const { return kind_.has_value(); }
    // The child's output is to be held, not written, while the cover is up.
    bool HoldsOutput() const { return kind_ == CoverKind::AlternateScreen; }
    size_t HeldBytes() const { return held_.size(); }
    void Hold(std::string_view bytes) { held_ += bytes; }

    // The bytes that take the terminal from the child: what the child left unfinished is ended
    // (in the shadow too, which then stays what the terminal shows), the alternate screen
    // entered where it is used, and the renderer's modes set.
    std::string Cover(VtermShadow& shadow);

    // After a resize while covered: the terminal has reset its margins, as the shadow has.
    void Resized();

    // The bytes that give the child its screen, modes and cursor back, then what was held.
    std::string Uncover(VtermShadow& shadow);

  private:
    std::optional<AlternateScreenCodes> alternateScreen_;
    std::optional<CoverKind> kind_;
    TerminalModes modes_;  // the child's when covered: held output goes on from them
    std::string held_;
};

}  // namespace kestrelon
