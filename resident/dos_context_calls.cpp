// A thin INT 21h wrapper for the DTA of the run's DOS context.
#include "resident/dos_context_calls.h"

#include "screen/dos_calls.h"
#include "screen/pc_hardware.h"
#include "screen/service_call.h"
#include "screen/shell.h"

namespace kestrelon {

FarPtr DosGetDta(Shell& shell) {
    Registers out = CallService(shell.machine, kDosInterrupt, [](Registers& cpu) {
        cpu.ax.SetHigh(static_cast<uint8_t>(DosFunction::GetDta));
    });
    return FarPtr{out.es, out.bx};
}

}  // namespace kestrelon
