// Covering the child's screen and giving it back.
#include "host/screen_cover.h"

#include <utility>

#include "host/terminal_sequences.h"

namespace kestrelon {

std::string ScreenCover::Cover(VtermShadow& shadow) {
    std::string out(kEndControlStrings);
    shadow.Write(kEndControlStrings);
    modes_ = shadow.Modes();
    if (alternateScreen_ && !shadow.AlternateScreen()) {
        kind_ = CoverKind::AlternateScreen;
        out += alternateScreen_->enter;  // saves the cursor first: the margins move it home
    } else {
        kind_ = CoverKind::PaintBack;
    }
    out += EnterRendererModes(modes_);
    return out;
}

void ScreenCover::Resized() {
    modes_.topMargin = 0;
    modes_.bottomMargin = 0;
    modes_.leftMargin = 0;
    modes_.rightMargin = 0;
}

std::string ScreenCover::Uncover(VtermShadow& shadow) {
    const CoverKind kind = kind_.value_or(CoverKind::PaintBack);
    kind_.reset();
    if (kind == CoverKind::AlternateScreen) {
        // The modes before leaving (the margins move the cursor, which leaving restores), the
        // cursor's visibility after it, then what the child wrote meanwhile.
        std::string out = RestoreModes(modes_);
        out += alternateScreen_->leave;
        out += modes_.cursorVisible ? kShowCursor : kHideCursor;
        out += std::exchange(held_, {});
        return out;
    }
    // What the child wrote meanwhile reached only the shadow: what it left unfinished is ended
    // there too, as the terminal is outside it.
    shadow.Write(kEndControlStrings);
    held_.clear();
    return shadow.PaintBack();
}

}  // namespace kestrelon
