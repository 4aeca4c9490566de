// The BIOS's 6845 tables and a mode set that programs the controller directly.
#include "screen/crt_params.h"

#include "platform/services/bios_calls.h"
#include "platform/services/pc_hardware.h"
#include "screen/screen_context.h"

namespace kestrelon {
namespace {

constexpr std::array<CrtRegisters, 4> kCrtParams{{
    {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0, 0, 0, 0},
    {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0, 0, 0, 0},
    {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x02, 0x01, 0x06, 0x07, 0, 0, 0, 0},
    {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C, 0, 0, 0, 0},
}};

constexpr std::array<uint8_t, kHighestTableMode + 1> kColumns{0x28, 0x28, 0x50, 0x50,
                                                              0x28, 0x28, 0x50, 0x50};
constexpr std::array<uint8_t, kHighestTableMode + 1> kModeControl{0x2C, 0x28, 0x2D, 0x29,
                                                                  0x2A, 0x2E, 0x1E, 0x29};

constexpr uint8_t kColourSelectText = 0x30;
constexpr uint8_t kColourSelectMode6 = 0x3F;
constexpr uint16_t kModeSetCursor = 0x0607;
constexpr uint8_t kMonoControlWhileProgramming = 0x01;
constexpr uint8_t kColourControlWhileProgramming = 0x00;

}  // namespace

const CrtRegisters& CrtParams(CrtGroup group) {
    return kCrtParams[static_cast<size_t>(group)];
}

CrtGroup CrtGroupForMode(uint8_t mode) {
    if (mode < 2) {
        return CrtGroup::Text40;
    }
    if (mode < 4) {
        return CrtGroup::Text80;
    }
    if (mode < 7) {
        return CrtGroup::Graphics;
    }
    return CrtGroup::Monochrome;
}

uint8_t ColumnsForMode(uint8_t mode) {
    return mode <= kHighestTableMode ? kColumns[mode] : 80;
}

uint8_t ModeControlForMode(uint8_t mode) {
    return mode <= kHighestTableMode ? kModeControl[mode] : kModeControl[3];
}

TextMode CheckTextMode(ScreenContext& shell) {
    const uint8_t mode = BiosGetVideoMode(shell.machine).mode;
    shell.exchange.savedVideoMode = mode;
    bool text = mode == ModeNumber(ShellVideoMode::Text80) ||
                mode == ModeNumber(ShellVideoMode::Text80Colour) ||
                mode == ModeNumber(ShellVideoMode::Monochrome);
    return text ? TextMode::Text : TextMode::Other;
}

void ProgramCrtMode(ScreenContext& shell, uint16_t requestedMode) {
    Machine& machine = shell.machine;
    Memory& memory = machine.memory;
    auto mode = static_cast<uint8_t>(requestedMode);
    uint16_t port = kColourCrtcPort;
    uint8_t controlWhileProgramming = kColourControlWhileProgramming;
    constexpr auto kVideoMask = static_cast<uint16_t>(EquipmentBit::VideoMask);
    constexpr auto kMonochrome = static_cast<uint16_t>(EquipmentBit::VideoMonochrome);
    if ((memory.Read16(BiosAddress(BiosField::Equipment)) & kVideoMask) == kMonochrome) {
        mode = ModeNumber(ShellVideoMode::Monochrome);
        port = kMonochromeCrtcPort;
        controlWhileProgramming = kMonoControlWhileProgramming;
    }
    memory.Write8(BiosAddress(BiosField::VideoMode), mode);
    memory.Write16(BiosAddress(BiosField::CrtcBase), port);
    if (mode > kHighestTableMode) {
        // No table describes it; its number alone goes back, as it was saved.
        return;
    }

    machine.Out(AdapterPortAt(port, AdapterPort::ModeControl), controlWhileProgramming);
    const CrtRegisters& registers = CrtParams(CrtGroupForMode(mode));
    for (uint8_t index = 0; index < registers.size(); ++index) {
        machine.Out(port, index);
        machine.Out(AdapterPortAt(port, AdapterPort::CrtcData), registers[index]);
    }
    memory.Write16(BiosAddress(BiosField::CursorType), kModeSetCursor);
    uint8_t control = kModeControl[mode];
    machine.Out(AdapterPortAt(port, AdapterPort::ModeControl), control);
    memory.Write8(BiosAddress(BiosField::ModeControl), control);
    memory.Write16(BiosAddress(BiosField::Columns), kColumns[mode]);
    uint8_t colourSelect =
        mode == ModeNumber(ShellVideoMode::Graphics640) ? kColourSelectMode6 : kColourSelectText;
    machine.Out(AdapterPortAt(port, AdapterPort::ColourSelect), colourSelect);
    memory.Write8(BiosAddress(BiosField::ColourSelect), colourSelect);
}

}  // namespace kestrelon
