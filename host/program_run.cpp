// Running the program and reading back the directory it left DOS in.
#include "host/program_run.h"

#include <string>

#include "host/exit_path.h"
#include "platform/services/program_name.h"
#include "resident/startup.h"

namespace kestrelon {

DosResult<ProgramRun> RunKestrelonProgram(Pc& pc, std::string_view commandTail,
                                          LongNames longNames) {
    Kestrelon kestrelon(pc.machine);
    kestrelon.longNames = longNames;
    ProgramRun run;
    run.exit = TRY(
        pc.DosKernel().RunProgram(KestrelonProgram(kestrelon), kProgramFileName, commandTail));
    run.exitPath = ExitHostPath(pc.DosKernel().Files());
    return run;
}

std::optional<std::string> FaultOfEnd(const ProgramExit& exit) {
    switch (exit.kind) {
        case ExitKind::CriticalError:
            return "the run was ended by a critical error";
        case ExitKind::ControlBreak:
            return "the run was ended by Ctrl+Break";
        case ExitKind::Normal:
        case ExitKind::KeepResident:
            break;
    }
    if (exit.code != 0) {
        return "the run ended with return code " + std::to_string(exit.code);
    }
    return std::nullopt;
}

}  // namespace kestrelon
