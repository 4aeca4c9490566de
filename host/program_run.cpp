// Running the program and reading back the directory it left DOS in.
#include "host/program_run.h"

#include "host/exit_path.h"
#include "platform/services/program_name.h"
#include "resident/startup.h"

namespace kestrelon {

ProgramRunResult RunKestrelonProgram(Pc& pc, std::string_view commandTail, LongNames longNames) {
    Kestrelon kestrelon(pc.machine);
    kestrelon.longNames = longNames;
    ProgramRunResult result;
    result.started =
        pc.DosKernel().RunProgram(KestrelonProgram(kestrelon), kProgramFileName, commandTail).ok();
    result.exitPath = ExitHostPath(pc.DosKernel().Files());
    return result;
}

}  // namespace kestrelon
