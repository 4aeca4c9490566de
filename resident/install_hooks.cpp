// Placing the resident code and hooking the vectors, in the order start-up uses.
#include "resident/install_hooks.h"

#include <array>

#include "resident/critical_error_handler.h"
#include "resident/hooks.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

struct HookRow {
    uint8_t vector;
    HookEntry entry;
    ChainSlot slot;
    void (*hook)(Resident&);
};

// The first group, in the order its vectors are saved; they are pointed at the hooks in the
// order of kFirstGroupPointOrder.
constexpr std::array<HookRow, 6> kFirstGroup = {{
    {0x08, HookEntry::Timer, ChainSlot::Timer, &TimerHook},
    {0x20, HookEntry::Terminate, ChainSlot::Terminate, &TerminateHook},
    {0x21, HookEntry::Dos, ChainSlot::Dos, &DosHook},
    {0x25, HookEntry::AbsoluteRead, ChainSlot::AbsoluteRead, &AbsoluteReadHook},
    {0x26, HookEntry::AbsoluteWrite, ChainSlot::AbsoluteWrite, &AbsoluteWriteHook},
    {0x27, HookEntry::KeepResident, ChainSlot::KeepResident, &KeepResidentHook},
}};
constexpr std::array<size_t, 6> kFirstGroupPointOrder = {1, 2, 3, 4, 5, 0};  // 20h..27h, then 8

constexpr HookRow kKeyboardRow = {0x09, HookEntry::Keyboard, ChainSlot::Keyboard, &KeyboardHook};
constexpr HookRow kKeyboardServiceRow = {0x16, HookEntry::KeyboardService,
                                         ChainSlot::KeyboardService, &KeyboardServiceHook};

void Place(Resident& resident, HookEntry entry, void (*code)(Resident&)) {
    Resident* owner = &resident;
    resident.machine.PlaceHandler(resident.Entry(entry), [owner, code](Machine&) { code(*owner); });
}

}  // namespace

void PlaceResidentCode(Resident& resident) {
    for (const HookRow& row : kFirstGroup) {
        Place(resident, row.entry, row.hook);
    }
    Place(resident, kKeyboardRow.entry, kKeyboardRow.hook);
    Place(resident, kKeyboardServiceRow.entry, kKeyboardServiceRow.hook);
    Place(resident, HookEntry::CriticalError, &CriticalErrorHandler);
}

void InstallHooks(Resident& resident) {
    Machine& machine = resident.machine;
    const bool enabled = machine.InterruptsEnabled();
    machine.DisableInterrupts();
    for (const HookRow& row : kFirstGroup) {
        resident.SetChain(row.slot, machine.GetVector(row.vector));
    }
    for (size_t index : kFirstGroupPointOrder) {
        machine.SetVector(kFirstGroup[index].vector, resident.Entry(kFirstGroup[index].entry));
    }
    resident.SetChain(ChainSlot::Keyboard, machine.GetVector(kKeyboardRow.vector));
    const FarPtr keyboardService = machine.GetVector(kKeyboardServiceRow.vector);
    resident.SetChain(ChainSlot::KeyboardService, keyboardService);
    resident.SetChain(ChainSlot::KeyPoll, keyboardService);
    machine.SetVector(kKeyboardRow.vector, resident.Entry(kKeyboardRow.entry));
    machine.SetVector(kKeyboardServiceRow.vector, resident.Entry(kKeyboardServiceRow.entry));
    machine.cpu.Set(Flag::Interrupt, enabled);
}

}  // namespace kestrelon
