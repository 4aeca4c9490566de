// The table from libtermkey's decoded keys to PC keystrokes (US layout).
#pragma once

#include <termkey.h>

#include <optional>

#include "host/pc_keystroke.h"

namespace kestrelon {

// The key's type as libtermkey left it, if that is one of its enum's values: libtermkey 0.22
// can hand back another number (or an uninitialised one) for sequences it does not know.
std::optional<TermKeyType> KeyTypeOf(const TermKeyKey& key);

// The keystroke a PC keyboard makes for a decoded terminal key; nothing for keys a PC
// keyboard has no equivalent of (non-ASCII characters, mouse and terminal reports).
std::optional<PcKeystroke> PcKeystrokeFor(const TermKeyKey& key);

}  // namespace kestrelon
