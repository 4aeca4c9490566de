#include "platform/bios/bios_printer.h"

#include "platform/bios/bios_data_area.h"
#include "platform/devices/printer_port.h"

namespace kestrelon {

namespace {

constexpr uint8_t kSelectAndRun = static_cast<uint8_t>(PrinterControlBit::Select) |
                                  static_cast<uint8_t>(PrinterControlBit::NotInitialise);
constexpr uint8_t kStrobe = static_cast<uint8_t>(PrinterControlBit::Strobe);
constexpr uint8_t kActiveLowBits =
    static_cast<uint8_t>(PrinterReply::IoError) | static_cast<uint8_t>(PrinterReply::Acknowledged);

// The status register turned into the service's reply: the active-low bits inverted.
uint8_t Reply(uint8_t statusRegister, PrinterFunction function) {
    uint8_t reply = static_cast<uint8_t>((statusRegister & 0xF8) ^ kActiveLowBits);
    if (function == PrinterFunction::Print &&
        (reply & static_cast<uint8_t>(PrinterReply::NotBusy)) == 0) {
        reply |= static_cast<uint8_t>(PrinterReply::TimedOut);
    }
    return reply;
}

}  // namespace

uint8_t RunPrinterFunction(Machine& machine, PrinterFunction function, uint16_t printer,
                           uint8_t character) {
    uint16_t base = printer < kPrinterCount ? ReadBios16(machine.memory, BiosField::PrinterPorts,
                                                         static_cast<uint16_t>(printer * 2))
                                            : uint16_t{0};
    if (base == 0) {
        return Reply(PrinterStatusRegister(PrinterStatus::NotReady), function);
    }
    uint16_t control =
        static_cast<uint16_t>(base + static_cast<uint16_t>(PrinterPortOffset::Control));
    switch (function) {
        case PrinterFunction::Print:
            machine.Out(base, character);
            machine.Out(control, kSelectAndRun | kStrobe);
            machine.Out(control, kSelectAndRun);
            break;
        case PrinterFunction::Initialise:
            machine.Out(control, static_cast<uint8_t>(PrinterControlBit::Select));
            machine.Out(control, kSelectAndRun);
            break;
        case PrinterFunction::Status:
            break;
    }
    return Reply(
        machine.In(static_cast<uint16_t>(base + static_cast<uint16_t>(PrinterPortOffset::Status))),
        function);
}

void PrinterService(Machine& machine) {
    uint8_t function = machine.cpu.ax.High();
    if (function > static_cast<uint8_t>(PrinterFunction::Status)) {
        return;
    }
    machine.cpu.ax.SetHigh(RunPrinterFunction(machine, static_cast<PrinterFunction>(function),
                                              machine.cpu.dx, machine.cpu.ax.Low()));
}

}  // namespace kestrelon
