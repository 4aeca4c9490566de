// A PC for the BIOS tests: the machine, its devices on the bus and the BIOS installed.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/bios/bios.h"
#include "platform/bios/bios_data_area.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/speaker.h"
#include "platform/devices/system_control_port.h"
#include "platform/devices/video_adapter.h"
#include "platform/machine.h"

namespace kestrelon::testing {

struct BiosPc {
    explicit BiosPc(Adapter adapter = Adapter::Colour,
                    std::array<PrinterSink*, kPrinterCount> sinks = {})
        : video(machine, adapter),
          keyboard(machine),
          speaker(machine),
          control(machine, speaker, keyboard),
          lpt1(machine, kLpt1Port, sinks[0]),
          lpt2(machine, kLpt2Port, sinks[1]),
          lpt3(machine, kLpt3Port, sinks[2]),
          bios(machine, Config(adapter, sinks)) {
        machine.EnableInterrupts();
    }

    static BiosConfig Config(Adapter adapter,
                             const std::array<PrinterSink*, kPrinterCount>& sinks) {
        BiosConfig config;
        config.adapter = adapter;
        for (int i = 0; i < kPrinterCount; ++i) {
            config.printers[i] = sinks[i] ? PrinterPresence::Present : PrinterPresence::Absent;
        }
        return config;
    }

    // Feeds scan codes and lets INT 9 take them all.
    void Type(std::initializer_list<uint8_t> codes) {
        keyboard.PushScanCodes(std::vector<uint8_t>(codes));
        machine.DeliverPendingInterrupts();
    }

    // Everything in the BIOS key buffer, through INT 16h.
    std::vector<uint16_t> DrainKeys() {
        std::vector<uint16_t> keys;
        for (;;) {
            machine.cpu.ax = 0x0100;
            machine.Interrupt(0x16);
            if (machine.cpu.Test(Flag::Zero)) {
                return keys;
            }
            machine.cpu.ax = 0x0000;
            machine.Interrupt(0x16);
            keys.push_back(machine.cpu.ax);
        }
    }

    uint8_t Byte(BiosField field, uint16_t delta = 0) const {
        return ReadBios8(machine.memory, field, delta);
    }
    uint16_t Word(BiosField field, uint16_t delta = 0) const {
        return ReadBios16(machine.memory, field, delta);
    }

    Machine machine;
    VideoAdapter video;
    KeyboardController keyboard;
    Speaker speaker;
    SystemControlPort control;
    PrinterPort lpt1;
    PrinterPort lpt2;
    PrinterPort lpt3;
    Bios bios;
};

}  // namespace kestrelon::testing
