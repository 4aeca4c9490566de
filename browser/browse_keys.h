// The cursor and page keys of the list window.
#pragma once

#include "screen/keyboard_input.h"

namespace kestrelon {

struct BrowserContext;

// Handles cursor and page keys until another key comes, and returns that key with the cursor
// bar shown.
Key BrowseKeys(BrowserContext& shell);

}  // namespace kestrelon
