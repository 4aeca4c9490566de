// The resident state at load and its chain slots in the resident segment's memory.
#include "resident/resident_state.h"

#include <utility>

#include "screen/shell.h"

namespace kestrelon {

Resident::Resident(Shell& shellIn, PopupBody popupBodyIn)
    : machine(shellIn.machine), shell(shellIn), popupBody(std::move(popupBodyIn)) {}

FarPtr Resident::Chain(ChainSlot slot) const {
    return machine.memory.ReadFarPtr(At(static_cast<uint16_t>(slot)));
}

void Resident::SetChain(ChainSlot slot, FarPtr target) {
    machine.memory.WriteFarPtr(At(static_cast<uint16_t>(slot)), target);
}

}  // namespace kestrelon
