// Port 61h, port B of the XT's 8255: bit 0 gates timer channel 2, bit 1 feeds its output to
// the speaker, and a pulse of bit 7 clears the keyboard latch. Reads give back what was written.
#pragma once

#include <cstdint>

#include "platform/devices/keyboard_controller.h"
#include "platform/devices/speaker.h"
#include "platform/machine.h"

namespace kestrelon {

inline constexpr uint16_t kSystemControlPort = 0x61;

enum class SystemControlBit : uint8_t {
    TimerGate = 0x01,      // timer channel 2 counts
    SpeakerData = 0x02,    // channel 2's output reaches the speaker
    KeyboardClear = 0x80,  // rising edge acknowledges the scan code in port 60h
};

class SystemControlPort : public PortDevice {
  public:
    SystemControlPort(Machine& machine, Speaker& speaker, KeyboardController& keyboard);

    uint8_t In(uint16_t) override { return value_; }
    void Out(uint16_t port, uint8_t value) override;

  private:
    Speaker& speaker_;
    KeyboardController& keyboard_;
    uint8_t value_ = 0;
};

}  // namespace kestrelon
