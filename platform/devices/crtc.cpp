#include "platform/devices/crtc.h"

namespace kestrelon {

namespace {

// The bits each register holds on the 6845; the light pen registers are not writable.
constexpr std::array<uint8_t, kCrtcRegisterCount> kWritableBits = {
    0xFF, 0xFF, 0xFF, 0xFF,  // R0-R3
    0x7F, 0x1F, 0x7F, 0x7F,  // R4-R7
    0x03, 0x1F, 0x7F, 0x1F,  // R8-R11
    0x3F, 0xFF, 0x3F, 0xFF,  // R12-R15
    0x00, 0x00,              // R16-R17
};

}  // namespace

void Crtc6845::WriteData(uint8_t value) {
    if (index_ < kCrtcRegisterCount) {
        Set(static_cast<CrtcRegister>(index_), value);
    }
}

uint8_t Crtc6845::ReadData() const {
    return index_ < kCrtcRegisterCount ? registers_[index_] : 0x00;
}

void Crtc6845::Set(CrtcRegister reg, uint8_t value) {
    size_t at = static_cast<size_t>(reg);
    registers_[at] = static_cast<uint8_t>(value & kWritableBits[at]);
}

}  // namespace kestrelon
