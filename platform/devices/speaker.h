// Timer channel 2 of the 8253 (ports 42h and 43h) and the speaker it drives. A tone sounds while
// the channel's gate and the speaker data bit of port 61h are both on; each tone is logged with
// its frequency and length in machine time and reported to the host's tone sink.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/machine.h"

namespace kestrelon {

inline constexpr uint16_t kTimerChannel2Port = 0x42;
inline constexpr uint16_t kTimerControlPort = 0x43;

// Fields of the timer control byte (port 43h).
enum class TimerControl : uint8_t {
    ChannelMask = 0xC0,  // bits 6-7: the channel programmed
    Channel2 = 0x80,
    AccessMask = 0x30,     // bits 4-5: how the count is loaded
    AccessLatch = 0x00,    // counter latch command
    AccessLow = 0x10,      // low byte only
    AccessHigh = 0x20,     // high byte only
    AccessLowHigh = 0x30,  // low byte, then high byte
};

struct ToneRecord {
    uint32_t divisor = 0;      // 1..65536 (a loaded 0 counts 65536)
    uint32_t frequencyHz = 0;  // 1,193,182 / divisor, rounded
    Nanoseconds start{0};
    Nanoseconds length{0};
    uint32_t lengthMs = 0;  // length rounded to the millisecond
};

// The host's bell (or audio). ToneStarted comes as the speaker switches on, ToneEnded with the
// whole record once it switches off.
class ToneSink {
  public:
    virtual ~ToneSink() = default;
    virtual void ToneStarted(uint32_t frequencyHz) = 0;
    virtual void ToneEnded(const ToneRecord&) {}
};

class Speaker : public PortDevice {
  public:
    explicit Speaker(Machine& machine);

    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;

    // Port 61h bits 0 (gate) and 1 (speaker data), as the system control port sets them.
    void SetGateAndData(bool gate, bool data);

    void SetSink(ToneSink* sink) { sink_ = sink; }
    const std::vector<ToneRecord>& Tones() const { return tones_; }
    void ClearTones() { tones_.clear(); }
    bool Sounding() const { return current_.has_value(); }
    uint32_t Divisor() const { return divisor_ == 0 ? 0x10000u : divisor_; }

  private:
    enum class NextByte : uint8_t { Low, High };

    Machine& machine_;
    ToneSink* sink_ = nullptr;
    uint8_t access_ = static_cast<uint8_t>(TimerControl::AccessLowHigh);
    NextByte next_ = NextByte::Low;
    uint16_t divisor_ = 0;
    std::optional<ToneRecord> current_;
    std::vector<ToneRecord> tones_;
};

}  // namespace kestrelon
