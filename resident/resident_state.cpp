// The resident state at load.
#include "resident/resident_state.h"

#include <utility>

#include "resident/shell.h"

namespace kestrelon {

Resident::Resident(Shell& shellIn, PopupBody popupBodyIn)
    : machine(shellIn.machine), shell(shellIn), popupBody(std::move(popupBodyIn)) {}

}  // namespace kestrelon
