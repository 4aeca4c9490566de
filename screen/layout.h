// The interpreter of the full-screen layout format (data/layout_format.h).
#pragma once

#include "data/layout_format.h"

namespace kestrelon {

struct ScreenContext;

// Clears the page to blanks in attrNormal and draws the layout over it with the display off,
// switching it on at the end unless batchDraw is set. Interpretation stops at the end of the
// bytes or at a byte the format does not allow there; cells past the last of the page are
// never written.
void DrawLayout(ScreenContext& shell, ScreenLayout layout);

}  // namespace kestrelon
