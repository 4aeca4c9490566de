// Keys typed faster than the program reads them (a paste, typing ahead): the host keeps them in
// order and hands them to the keyboard only as the BIOS buffer has room, so none is dropped
// with the buffer's overflow beep. Past its own bound (a program that stopped reading) the
// rest of a burst is dropped with one bell.
#pragma once

#include <cstddef>
#include <deque>
#include <span>

#include "host/pc_keystroke.h"
#include "platform/pc/pc.h"

namespace kestrelon {

class KeyQueue {
  public:
    static constexpr size_t kCapacity = 4096;

    enum class Offered : uint8_t {
        Kept,
        Overflowed,  // some were dropped: ring the bell once
    };
    Offered Offer(std::span<const PcKeystroke> keys);

    // Passes keys to the keyboard controller while the BIOS buffer has room for them; whether
    // any went. The keyboard interrupts run at the machine's next call boundary.
    bool FeedKeyboard(Pc& pc);

    // Whether keys typed ahead wait for the program: here, on their way through the keyboard
    // controller, or in the BIOS buffer.
    bool KeysAhead(Pc& pc) const;

    bool Empty() const { return keys_.empty(); }
    size_t Size() const { return keys_.size(); }
    void Clear() { keys_.clear(); }

  private:
    std::deque<PcKeystroke> keys_;
};

}  // namespace kestrelon
