#include "platform/devices/system_control_port.h"

namespace kestrelon {

namespace {

constexpr bool Has(uint8_t value, SystemControlBit bit) {
    return (value & static_cast<uint8_t>(bit)) != 0;
}

}  // namespace

SystemControlPort::SystemControlPort(Machine& machine, Speaker& speaker,
                                     KeyboardController& keyboard)
    : speaker_(speaker), keyboard_(keyboard) {
    machine.ConnectPort(kSystemControlPort, this);
}

void SystemControlPort::Out(uint16_t, uint8_t value) {
    bool clearRises = !Has(value_, SystemControlBit::KeyboardClear) &&
                      Has(value, SystemControlBit::KeyboardClear);
    value_ = value;
    speaker_.SetGateAndData(Has(value, SystemControlBit::TimerGate),
                            Has(value, SystemControlBit::SpeakerData));
    if (clearRises) {
        keyboard_.Acknowledge();
    }
}

}  // namespace kestrelon
