// The tones of a burst of refused keys typed ahead.
#include "host/typed_ahead_tones.h"

namespace kestrelon {

ToneWait PassToneOfABurst(Pc& pc, const KeyQueue& queue, Bell* bell,
                          std::optional<Nanoseconds> deadline) {
    if (!queue.KeysAhead(pc)) {
        if (bell != nullptr) {
            bell->ReleaseTones();
        }
        return ToneWait::Waits;
    }
    if (!deadline || !pc.Sound().Sounding()) {
        return ToneWait::Waits;
    }
    // This tone's bell has gone out; the rest of the burst is silent.
    if (bell != nullptr) {
        bell->HoldTones();
    }
    pc.machine.AdvanceTo(*deadline);
    return ToneWait::Passed;
}

}  // namespace kestrelon
