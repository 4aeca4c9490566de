// Keys typed ahead that the program refuses one after another, each with its tone. Each tone
// is a busy wait, so on a real machine every refused key would hold the keys behind it for its
// tone's length, and a paste or a held key into a full field would freeze the program for as
// long as all its tones together. Here a tone that sounds while more keys wait passes in machine
// time only (the model's clock runs ahead, its tones keep their modelled lengths) and only the
// first tone of such a burst rings, as a BIOS buffer that overflows beeps for the keys it drops
// but does not wait for them. Once the program has caught up with the keys, a tone takes its
// real length again.
#pragma once

#include <optional>

#include "host/bell.h"
#include "host/key_queue.h"
#include "platform/machine_clock.h"
#include "platform/pc/pc.h"

namespace kestrelon {

enum class ToneWait : uint8_t {
    Passed,  // a tone of a burst: the machine's clock is at the deadline, the wait is over
    Waits,   // the host waits as usual
};

// At the start of a host's wait with `deadline`; `bell` may be null.
ToneWait PassToneOfABurst(Pc& pc, const KeyQueue& queue, Bell* bell,
                          std::optional<Nanoseconds> deadline);

}  // namespace kestrelon
