#include "platform/devices/speaker.h"

namespace kestrelon {

Speaker::Speaker(Machine& machine) : machine_(machine) {
    machine_.ConnectPort(kTimerChannel2Port, this);
    machine_.ConnectPort(kTimerControlPort, this);
}

uint8_t Speaker::In(uint16_t port) {
    if (port != kTimerChannel2Port) {
        return 0xFF;
    }
    // No count runs in this model: the loaded divisor reads back, low byte first.
    uint8_t value = next_ == NextByte::Low ? static_cast<uint8_t>(divisor_)
                                           : static_cast<uint8_t>(divisor_ >> 8);
    if (access_ == static_cast<uint8_t>(TimerControl::AccessLowHigh)) {
        next_ = next_ == NextByte::Low ? NextByte::High : NextByte::Low;
    }
    return value;
}

void Speaker::Out(uint16_t port, uint8_t value) {
    if (port == kTimerControlPort) {
        // Channels 0 and 1 belong to the machine's tick and the refresh; only 2 is modelled.
        if ((value & static_cast<uint8_t>(TimerControl::ChannelMask)) !=
            static_cast<uint8_t>(TimerControl::Channel2)) {
            return;
        }
        uint8_t access = value & static_cast<uint8_t>(TimerControl::AccessMask);
        if (access != static_cast<uint8_t>(TimerControl::AccessLatch)) {
            access_ = access;
        }
        next_ = access_ == static_cast<uint8_t>(TimerControl::AccessHigh) ? NextByte::High
                                                                          : NextByte::Low;
        return;
    }
    if (next_ == NextByte::Low) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
        if (access_ == static_cast<uint8_t>(TimerControl::AccessLowHigh)) {
            next_ = NextByte::High;
        }
    } else {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
        if (access_ == static_cast<uint8_t>(TimerControl::AccessLowHigh)) {
            next_ = NextByte::Low;
        }
    }
}

void Speaker::SetGateAndData(bool gate, bool data) {
    bool on = gate && data;
    if (on && !current_) {
        ToneRecord tone;
        tone.divisor = Divisor();
        tone.frequencyHz = static_cast<uint32_t>((kPitHz + tone.divisor / 2) / tone.divisor);
        tone.start = machine_.Now();
        current_ = tone;
        if (sink_ != nullptr) {
            sink_->ToneStarted(tone.frequencyHz);
        }
    } else if (!on && current_) {
        ToneRecord tone = *current_;
        current_.reset();
        tone.length = machine_.Now() - tone.start;
        tone.lengthMs = static_cast<uint32_t>((tone.length.count() + 500'000) / 1'000'000);
        tones_.push_back(tone);
        if (sink_ != nullptr) {
            sink_->ToneEnded(tone);
        }
    }
}

}  // namespace kestrelon
