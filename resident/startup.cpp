// Start-up: the transient part of the program, run once per start.
#include "resident/startup.h"

#include <stdexcept>
#include <string>

#include "platform/dos/dos_layout.h"
#include "platform/services/shell_data.h"
#include "platform/services/vectors.h"
#include "resident/execute_only_run.h"
#include "resident/installation.h"
#include "resident/main_loop.h"
#include "resident/parse_switches.h"

namespace kestrelon {
namespace {

[[noreturn]] void Terminate(Machine& machine) {
    machine.Interrupt(VectorNumber(Vector::Terminate));
    throw std::logic_error("INT 20h returned");
}

// The state the switches choose, carried into the shell: the video flags and the live sort
// settings that the Sort command changes from then on.
void ApplySettings(const Settings& settings, Shell& shell) {
    shell.video.compositeBW = settings.compositeBW;
    if (settings.monoMode == kFlagSet) {
        shell.video.monoMode = kFlagSet;
    }
    shell.sort = settings.sort;
}

}  // namespace

ModelledProgram KestrelonProgram(Kestrelon& kestrelon) {
    return ModelledProgram{[&kestrelon](Machine&) { StartKestrelon(kestrelon); }};
}

void StartKestrelon(Kestrelon& kestrelon) {
    Machine& machine = kestrelon.GetMachine();
    machine.DisableInterrupts();
    // Returning from here ends the program through INT 20h at PSP:0, which the loader placed.
    kestrelon.psp = machine.cpu.ds;

    std::string tail;
    kestrelon.settings = Settings{};
    ParseSwitches(CommandTailAt(machine.memory, kestrelon.psp, tail), kestrelon.settings);

    const uint16_t memoryTop = machine.memory.Read16(FarPtr{kestrelon.psp, dos::psp::kMemoryTop});
    const auto dataSegment = static_cast<uint16_t>(kestrelon.psp + kShellDataParagraph);
    if (memoryTop < dataSegment + shell_data::kFootprintParagraphs) {
        Terminate(machine);  // DOS gave too small a block: nothing to run in
    }
    kestrelon.shell.emplace(machine, dataSegment);
    ApplySettings(kestrelon.settings, *kestrelon.shell);
    kestrelon.shell->longNames.setting = kestrelon.longNames;

    if (kestrelon.settings.executeOnly == kFlagSet) {
        ExecuteOnlyRun(*kestrelon.shell,
                       static_cast<uint16_t>(kestrelon.psp + dos::psp::kParagraphs));
    }
    InstallResident(kestrelon);
}

void InstallResident(Kestrelon& kestrelon) {
    kestrelon.resident.emplace(*kestrelon.shell, [](Shell& shell) { MainLoop(shell); });
    InstallAndStayResident(*kestrelon.resident, kestrelon.settings, kestrelon.psp);
    Terminate(kestrelon.GetMachine());  // DOS's keep-resident call does not return
}

}  // namespace kestrelon
