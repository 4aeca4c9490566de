// The keyboard interface: scan codes from the keyboard queue up, the front one is latched in
// port 60h and announced with IRQ 1. It stays there, however often it is read, until the
// handler acknowledges it by pulsing bit 7 of port 61h (as the XT does); then the next code is
// latched with a new IRQ 1. Port 64h reads as the AT controller's status.
#pragma once

#include <cstdint>
#include <deque>
#include <span>

#include "platform/machine.h"

namespace kestrelon {

inline constexpr uint16_t kKeyboardDataPort = 0x60;
inline constexpr uint16_t kKeyboardStatusPort = 0x64;
inline constexpr int kKeyboardIrq = 1;

// Bits of the status port 64h.
enum class KeyboardStatus : uint8_t {
    OutputFull = 0x01,  // a scan code waits in port 60h
    InputFull = 0x02,   // the controller has not taken the last command (never, here)
    SystemFlag = 0x04,  // self-test passed
};

class KeyboardController : public PortDevice {
  public:
    explicit KeyboardController(Machine& machine);

    uint8_t In(uint16_t port) override;
    void Out(uint16_t, uint8_t) override {}

    void PushScanCode(uint8_t code);
    void PushScanCodes(std::span<const uint8_t> codes);
    // The handler is done with the latched code.
    void Acknowledge();

    bool HasLatchedCode() const { return latched_; }
    size_t QueuedCount() const { return queue_.size(); }

  private:
    void LatchNext();

    Machine& machine_;
    std::deque<uint8_t> queue_;
    uint8_t data_ = 0;
    bool latched_ = false;
};

}  // namespace kestrelon
