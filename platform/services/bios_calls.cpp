// INT 10h, 16h and 17h wrappers.
#include "platform/services/bios_calls.h"

#include "platform/services/service_call.h"

namespace kestrelon {
namespace {

template <typename Call, typename Setup>
Registers CallBios(Machine& machine, Vector vector, Call function, Setup&& setup) {
    return CallService(machine, vector, [&](Registers& cpu) {
        cpu.ax.SetHigh(static_cast<uint8_t>(function));
        setup(cpu);
    });
}

Registers CallKeyboard(Machine& machine, BiosKeyboardCall function) {
    return CallBios(machine, Vector::KeyboardService, function, [](Registers&) {});
}

PrinterState CallPrinter(Machine& machine, PrinterFunction function, uint8_t printer,
                         uint8_t character) {
    Registers out = CallBios(machine, Vector::Printer, function, [&](Registers& cpu) {
        cpu.ax.SetLow(character);
        cpu.dx = printer;
    });
    return PrinterState{out.ax.High()};
}

}  // namespace

void BiosSetCursorType(Machine& machine, uint16_t shape) {
    CallBios(machine, Vector::Video, BiosVideoCall::SetCursorType,
             [&](Registers& cpu) { cpu.cx = shape; });
}

void BiosSetCursorPosition(Machine& machine, uint8_t row, uint8_t column) {
    CallBios(machine, Vector::Video, BiosVideoCall::SetCursorPosition, [&](Registers& cpu) {
        cpu.bx.SetHigh(0);
        cpu.dx.SetHigh(row);
        cpu.dx.SetLow(column);
    });
}

CursorReading BiosReadCursorPosition(Machine& machine) {
    Registers out = CallBios(machine, Vector::Video, BiosVideoCall::ReadCursorPosition,
                             [](Registers& cpu) { cpu.bx.SetHigh(0); });
    return CursorReading{out.dx.High(), out.dx.Low(), out.cx};
}

VideoModeReading BiosGetVideoMode(Machine& machine) {
    Registers out =
        CallBios(machine, Vector::Video, BiosVideoCall::GetVideoMode, [](Registers&) {});
    return VideoModeReading{out.ax.Low(), out.ax.High(), out.bx.High()};
}

Key BiosReadKey(Machine& machine) {
    return Key{CallKeyboard(machine, BiosKeyboardCall::ReadKey).ax};
}

std::optional<Key> BiosKeyStatus(Machine& machine) {
    Registers out = CallKeyboard(machine, BiosKeyboardCall::KeyStatus);
    if (out.Test(Flag::Zero)) {
        return std::nullopt;
    }
    return Key{out.ax};
}

uint8_t BiosShiftFlags(Machine& machine) {
    return CallKeyboard(machine, BiosKeyboardCall::ShiftFlags).ax.Low();
}

PrinterState BiosPrintCharacter(Machine& machine, uint8_t printer, uint8_t character) {
    return CallPrinter(machine, PrinterFunction::Print, printer, character);
}

PrinterState BiosInitialisePrinter(Machine& machine, uint8_t printer) {
    return CallPrinter(machine, PrinterFunction::Initialise, printer, 0);
}

PrinterState BiosPrinterStatus(Machine& machine, uint8_t printer) {
    return CallPrinter(machine, PrinterFunction::Status, printer, 0);
}

}  // namespace kestrelon
