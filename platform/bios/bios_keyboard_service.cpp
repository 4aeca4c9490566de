// INT 16h: read a key (waiting in the machine's idle with interrupts enabled), key status and
// shift status; 10h-12h answer as 00h-02h.
#include <array>

#include "platform/bios/bios_data_area.h"
#include "platform/bios/bios_keyboard.h"
#include "platform/bios/key_buffer.h"

namespace kestrelon {

namespace {

void ReadKey(Machine& m) {
    for (;;) {
        if (std::optional<uint16_t> key = TakeKey(m.memory)) {
            m.cpu.ax = *key;
            return;
        }
        m.EnableInterrupts();
        m.Idle();
    }
}

// On the PC a key typed while a program works arrives by its interrupt, and the next status
// call sees it. Here input comes in only while the machine waits, so an empty buffer first
// gives the host a wait of no length, to feed in what the user typed meanwhile.
void KeyStatus(Machine& m) {
    std::optional<uint16_t> key = PeekKey(m.memory);
    if (!key && m.Host() != nullptr) {
        m.WakeAt(m.Now());
        m.Idle();
        key = PeekKey(m.memory);
    }
    m.cpu.Set(Flag::Zero, !key.has_value());
    if (key) {
        m.cpu.ax = *key;
    }
}

void ShiftStatus(Machine& m) {
    m.cpu.ax.SetLow(ReadBios8(m.memory, BiosField::ShiftFlags));
}

void ExtendedShiftStatus(Machine& m) {
    ShiftStatus(m);
    m.cpu.ax.SetHigh(ReadBios8(m.memory, BiosField::ShiftFlags2));
}

struct KeyboardFunction {
    uint8_t function;
    void (*run)(Machine&);
};

constexpr std::array<KeyboardFunction, 6> kKeyboardFunctions = {{
    {0x00, ReadKey},
    {0x01, KeyStatus},
    {0x02, ShiftStatus},
    {0x10, ReadKey},
    {0x11, KeyStatus},
    {0x12, ExtendedShiftStatus},
}};

}  // namespace

void KeyboardService(Machine& machine) {
    uint8_t function = machine.cpu.ax.High();
    for (const KeyboardFunction& entry : kKeyboardFunctions) {
        if (entry.function == function) {
            entry.run(machine);
            return;
        }
    }
}

}  // namespace kestrelon
