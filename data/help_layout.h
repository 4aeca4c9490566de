// The help screen of Alt+F10 as a full-screen layout: the frame, the switch and key texts and
// their colours on red.
#pragma once

#include "data/layout_format.h"

namespace kestrelon {

ScreenLayout HelpLayout();

}  // namespace kestrelon
