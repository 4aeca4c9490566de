#include "platform/devices/keyboard_controller.h"

namespace kestrelon {

KeyboardController::KeyboardController(Machine& machine) : machine_(machine) {
    machine_.ConnectPort(kKeyboardDataPort, this);
    machine_.ConnectPort(kKeyboardStatusPort, this);
}

uint8_t KeyboardController::In(uint16_t port) {
    if (port == kKeyboardDataPort) {
        return data_;
    }
    uint8_t status = static_cast<uint8_t>(KeyboardStatus::SystemFlag);
    if (latched_) {
        status |= static_cast<uint8_t>(KeyboardStatus::OutputFull);
    }
    return status;
}

void KeyboardController::PushScanCode(uint8_t code) {
    queue_.push_back(code);
    if (!latched_) {
        LatchNext();
    }
}

void KeyboardController::PushScanCodes(std::span<const uint8_t> codes) {
    for (uint8_t code : codes) {
        PushScanCode(code);
    }
}

void KeyboardController::Acknowledge() {
    latched_ = false;
    LatchNext();
}

void KeyboardController::LatchNext() {
    if (queue_.empty()) {
        return;
    }
    data_ = queue_.front();
    queue_.pop_front();
    latched_ = true;
    machine_.RequestIrq(kKeyboardIrq);
}

}  // namespace kestrelon
