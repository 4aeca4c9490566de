#include "platform/bios/bios.h"

#include "platform/bios/bios_data_area.h"
#include "platform/bios/bios_entry_points.h"
#include "platform/bios/bios_keyboard.h"
#include "platform/bios/bios_printer.h"
#include "platform/bios/bios_timer.h"
#include "platform/bios/bios_video.h"
#include "platform/bios/key_buffer.h"
#include "platform/bios/video_parameters.h"

namespace kestrelon {

namespace {

constexpr std::array<uint16_t, kPrinterCount> kPrinterPorts = {kLpt1Port, kLpt2Port, kLpt3Port};

void EquipmentService(Machine& m) {
    m.cpu.ax = ReadBios16(m.memory, BiosField::Equipment);
}
void MemorySizeService(Machine& m) {
    m.cpu.ax = ReadBios16(m.memory, BiosField::MemorySize);
}
void UnexpectedIrq(Machine& m) {
    m.Out(kPicCommandPort, kPicEndOfInterrupt);
}
void DummyReturn(Machine&) {}

struct BiosHandler {
    BiosEntry entry;
    void (*run)(Machine&);
};

constexpr std::array<BiosHandler, 9> kHandlers = {{
    {BiosEntry::Keyboard, KeyboardInterrupt},
    {BiosEntry::KeyboardService, KeyboardService},
    {BiosEntry::PrinterService, PrinterService},
    {BiosEntry::VideoService, VideoService},
    {BiosEntry::MemorySize, MemorySizeService},
    {BiosEntry::Equipment, EquipmentService},
    {BiosEntry::Timer, TimerInterrupt},
    {BiosEntry::UnexpectedIrq, UnexpectedIrq},
    {BiosEntry::DummyReturn, DummyReturn},
}};

struct VectorEntry {
    uint8_t vector;
    BiosEntry entry;
};

// Vectors with a handler of their own; the rest point at the dummy return, and the unused
// hardware interrupt lines at the handler that ends them.
constexpr std::array<VectorEntry, 7> kVectors = {{
    {0x08, BiosEntry::Timer},
    {0x09, BiosEntry::Keyboard},
    {0x10, BiosEntry::VideoService},
    {0x11, BiosEntry::Equipment},
    {0x12, BiosEntry::MemorySize},
    {0x16, BiosEntry::KeyboardService},
    {0x17, BiosEntry::PrinterService},
}};

}  // namespace

std::array<uint16_t, kPrinterCount> PrinterTable(
    const std::array<PrinterPresence, kPrinterCount>& printers) {
    std::array<uint16_t, kPrinterCount> table{};
    bool any = false;
    for (int i = 0; i < kPrinterCount; ++i) {
        if (printers[i] == PrinterPresence::Present) {
            table[i] = kPrinterPorts[i];
            any = true;
        }
    }
    if (!any) {
        table[0] = kLpt1Port;
    }
    return table;
}

Bios::Bios(Machine& machine, const BiosConfig& config) : config_(config) {
    PlaceCode(machine);
    SetVectors(machine);
    InitialiseData(machine);
}

void Bios::PlaceCode(Machine& machine) {
    for (const BiosHandler& handler : kHandlers) {
        machine.PlaceHandler(BiosCode(handler.entry), handler.run);
    }
}

void Bios::SetVectors(Machine& machine) {
    for (int vector = 0; vector < 0x100; ++vector) {
        machine.SetVector(static_cast<uint8_t>(vector), BiosCode(BiosEntry::DummyReturn));
    }
    for (uint8_t vector = 0x0A; vector <= 0x0F; ++vector) {
        machine.SetVector(vector, BiosCode(BiosEntry::UnexpectedIrq));
    }
    for (const VectorEntry& entry : kVectors) {
        machine.SetVector(entry.vector, BiosCode(entry.entry));
    }
}

void Bios::InitialiseData(Machine& machine) {
    Memory& memory = machine.memory;
    for (uint16_t offset = 0; offset < 0x100; ++offset) {
        memory.Write8(FarPtr{kBiosDataSegment, offset}, 0);
    }
    std::array<uint16_t, kPrinterCount> table = PrinterTable(config_.printers);
    uint16_t listed = 0;
    for (int i = 0; i < kPrinterCount; ++i) {
        WriteBios16(memory, BiosField::PrinterPorts, table[i], static_cast<uint16_t>(i * 2));
        listed = static_cast<uint16_t>(listed + (table[i] != 0 ? 1 : 0));
    }
    uint16_t video =
        static_cast<uint16_t>(config_.adapter == Adapter::Monochrome ? EquipmentBit::VideoMonochrome
                                                                     : EquipmentBit::VideoColour80);
    WriteBios16(memory, BiosField::Equipment,
                static_cast<uint16_t>(
                    video | (listed << static_cast<int>(EquipmentBit::PrinterCountShift))));
    WriteBios16(memory, BiosField::MemorySize, config_.memoryKiB);
    FlushKeys(memory);
    WriteBios32(memory, BiosField::TickCount, config_.ticksSinceMidnight % kTicksPerDay);
    SetVideoMode(machine, config_.adapter == Adapter::Monochrome ? kMonochromeMode : uint8_t{3},
                 VideoClear::Clear);
}

}  // namespace kestrelon
