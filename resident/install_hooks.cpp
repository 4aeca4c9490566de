// Placing the resident code and hooking the vectors, in the order start-up uses.
#include "resident/install_hooks.h"

#include <array>

#include "platform/services/vectors.h"
#include "resident/critical_error_handler.h"
#include "resident/hooks.h"
#include "resident/resident_state.h"

namespace kestrelon {

namespace {

using HookCode = void (*)(Resident&);

struct HookRow {
    uint8_t vector;
    HookEntry entry;
    ChainSlot slot;
};

// The first group, in the order its vectors are saved; they are pointed at the hooks in the
// order of kFirstGroupPointOrder.
constexpr std::array<HookRow, 6> kFirstGroup = {{
    {VectorNumber(Vector::Timer), HookEntry::Timer, ChainSlot::Timer},
    {VectorNumber(Vector::Terminate), HookEntry::Terminate, ChainSlot::Terminate},
    {VectorNumber(Vector::Dos), HookEntry::Dos, ChainSlot::Dos},
    {VectorNumber(Vector::AbsoluteRead), HookEntry::AbsoluteRead, ChainSlot::AbsoluteRead},
    {VectorNumber(Vector::AbsoluteWrite), HookEntry::AbsoluteWrite, ChainSlot::AbsoluteWrite},
    {VectorNumber(Vector::KeepResident), HookEntry::KeepResident, ChainSlot::KeepResident},
}};
constexpr std::array<size_t, 6> kFirstGroupPointOrder = {1, 2, 3, 4, 5, 0};  // 20h..27h, then 8

constexpr HookRow kKeyboardRow = {VectorNumber(Vector::Keyboard), HookEntry::Keyboard,
                                  ChainSlot::Keyboard};
constexpr HookRow kKeyboardServiceRow = {VectorNumber(Vector::KeyboardService),
                                         HookEntry::KeyboardService, ChainSlot::KeyboardService};

// The hook is a template argument, so each entry calls its hook directly.
template <HookCode Code>
void Place(Resident& resident, HookEntry entry) {
    Resident* owner = &resident;
    resident.machine.PlaceHandler(resident.Entry(entry), [owner](Machine&) { Code(*owner); });
}

}  // namespace

void PlaceResidentCode(Resident& resident) {
    Place<&TimerHook>(resident, HookEntry::Timer);
    Place<&TerminateHook>(resident, HookEntry::Terminate);
    Place<&DosHook>(resident, HookEntry::Dos);
    Place<&AbsoluteReadHook>(resident, HookEntry::AbsoluteRead);
    Place<&AbsoluteWriteHook>(resident, HookEntry::AbsoluteWrite);
    Place<&KeepResidentHook>(resident, HookEntry::KeepResident);
    Place<&KeyboardHook>(resident, HookEntry::Keyboard);
    Place<&KeyboardServiceHook>(resident, HookEntry::KeyboardService);
    Place<&CriticalErrorHandler>(resident, HookEntry::CriticalError);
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
