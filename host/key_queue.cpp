// The host's key queue in front of the modelled keyboard.
#include "host/key_queue.h"

#include "platform/bios/key_buffer.h"

namespace kestrelon {

KeyQueue::Offered KeyQueue::Offer(std::span<const PcKeystroke> keys) {
    Offered offered = Offered::Kept;
    for (const PcKeystroke& key : keys) {
        if (keys_.size() >= kCapacity) {
            offered = Offered::Overflowed;
            break;
        }
        keys_.push_back(key);
    }
    return offered;
}

bool KeyQueue::KeysAhead(Pc& pc) const {
    KeyboardController& keyboard = pc.Keyboard();
    return !keys_.empty() || keyboard.HasLatchedCode() || keyboard.QueuedCount() > 0 ||
           KeysStored(pc.machine.memory) > 0;
}

bool KeyQueue::FeedKeyboard(Pc& pc) {
    KeyboardController& keyboard = pc.Keyboard();
    // Codes still on their way through the controller may each become a key word: wait for
    // them before counting the room.
    if (keys_.empty() || keyboard.HasLatchedCode() || keyboard.QueuedCount() > 0) {
        return false;
    }
    const size_t stored = KeysStored(pc.machine.memory);
    size_t room = stored < kKeyBufferCapacity ? kKeyBufferCapacity - stored : 0;
    bool fed = false;
    while (room > 0 && !keys_.empty()) {
        keyboard.PushScanCodes(keys_.front().ScanCodes());
        keys_.pop_front();
        --room;
        fed = true;
    }
    return fed;
}

}  // namespace kestrelon
