// What the modelled adapter shows, read for the terminal renderer: the text page from video
// memory at the 6845's start address, the adapter's mode-control bits and the cursor.
#pragma once

#include "host/terminal_renderer.h"
#include "platform/pc/pc.h"

namespace kestrelon {

DisplaySnapshot SnapshotOf(Pc& pc);

}  // namespace kestrelon
