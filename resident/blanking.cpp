// The blanking countdown and the display controller writes that blank and unblank.
#include "resident/blanking.h"

#include "platform/bios/bios_data_area.h"
#include "platform/devices/crtc.h"
#include "platform/devices/video_adapter.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

constexpr uint8_t kVideoEnableOff =
    static_cast<uint8_t>(~static_cast<uint8_t>(ModeControlBit::VideoEnable));
constexpr uint8_t kBlankCursorStart = 0x2B;  // bit 5: cursor off
constexpr uint8_t kBlankCursorEnd = 0x0C;

uint16_t PortOf(uint16_t crtcBase, AdapterPort port) {
    return static_cast<uint16_t>(crtcBase + static_cast<uint16_t>(port));
}

void WriteCrtc(Machine& machine, uint16_t crtcBase, CrtcRegister reg, uint8_t value) {
    machine.Out(PortOf(crtcBase, AdapterPort::CrtcIndex), static_cast<uint8_t>(reg));
    machine.Out(PortOf(crtcBase, AdapterPort::CrtcData), value);
}

}  // namespace

void BlankDisplay(Machine& machine) {
    const uint16_t base = ReadBios16(machine.memory, BiosField::CrtcBase);
    const uint8_t modeControl = ReadBios8(machine.memory, BiosField::ModeControl);
    machine.Out(PortOf(base, AdapterPort::ModeControl),
                static_cast<uint8_t>(modeControl & kVideoEnableOff));
    WriteCrtc(machine, base, CrtcRegister::CursorStart, kBlankCursorStart);
    WriteCrtc(machine, base, CrtcRegister::CursorEnd, kBlankCursorEnd);
}

void UnblankDisplay(Machine& machine) {
    const uint16_t base = ReadBios16(machine.memory, BiosField::CrtcBase);
    const uint16_t cursorType = ReadBios16(machine.memory, BiosField::CursorType);
    machine.Out(PortOf(base, AdapterPort::ModeControl),
                ReadBios8(machine.memory, BiosField::ModeControl));
    WriteCrtc(machine, base, CrtcRegister::CursorStart, static_cast<uint8_t>(cursorType >> 8));
    WriteCrtc(machine, base, CrtcRegister::CursorEnd, static_cast<uint8_t>(cursorType));
}

void BlankingTick(Resident& resident) {
    BlankingState& blanking = resident.blanking;
    if (blanking.blankCountdown != 0) {
        --blanking.blankCountdown;
    } else if (blanking.reblankCounter != 0) {
        --blanking.reblankCounter;
    } else {
        blanking.reblankCounter = kReblankTicks;
        BlankDisplay(resident.machine);
    }
}

void BlankingKeystroke(Resident& resident) {
    BlankingState& blanking = resident.blanking;
    if (blanking.blankCountdown == 0) {
        UnblankDisplay(resident.machine);
    }
    blanking.blankCountdown = kBlankTimeoutTicks;
}

}  // namespace kestrelon
