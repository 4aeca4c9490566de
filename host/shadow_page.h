// The child's screen as the adapter's page, for the pop-up: what the shell saves as the user's
// screen and draws its windows over. Each cell's character becomes its CP437 code where it has
// one (a stand-in otherwise) and its colours the nearest attribute; the exact cell (Unicode and
// colours) is kept beside it, so that a cell the shell leaves as it found it shows as the
// child drew it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "host/cell_style.h"
#include "host/terminal_renderer.h"
#include "host/vterm_shadow.h"
#include "platform/pc/pc.h"

namespace kestrelon {

// Shown for a character CP437 does not have.
inline constexpr uint8_t kStandInCharacter = '?';

struct PageBackdrop {
    std::array<uint8_t, kPageBytes> page{};  // character, attribute: as written to video memory
    struct Exact {
        std::string sgr;   // from a reset
        std::string text;  // UTF-8
        int width = 1;     // 2: a wide character over this cell and the next; 0: covered
    };
    std::array<Exact, kPageCells> cells;
};

// The top-left 80x25 of the shadow; cells beyond a smaller shadow are blank.
PageBackdrop BackdropFromShadow(const VtermShadow& shadow, AdapterKind adapter);

// The attribute byte nearest to a cell's look on the adapter.
uint8_t NearestAttribute(const ShadowCell& cell, AdapterKind adapter);

// Writes the page into video memory where the adapter shows it.
void WriteBackdrop(Pc& pc, const PageBackdrop& backdrop);

}  // namespace kestrelon
