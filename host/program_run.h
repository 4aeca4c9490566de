// The Kestrelon program started on the modelled PC through the DOS loader, as COMMAND.COM
// would start it, with the command tail; what the host needs to know once it has ended, or why
// DOS could not load it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "browser/long_name.h"
#include "platform/dos/dos_result.h"
#include "platform/dos/program_loader.h"
#include "platform/pc/pc.h"

namespace kestrelon {

struct ProgramRun {
    ProgramExit exit;  // how it ended
    // The host directory behind DOS's current drive and directory after the run.
    std::optional<std::string> exitPath;
};

DosResult<ProgramRun> RunKestrelonProgram(Pc& pc, std::string_view commandTail,
                                          LongNames longNames);

// Why a run that DOS ended on a fault failed (an Abort on a critical error, Ctrl+Break, a
// return code other than 0), for the user; nothing for an end that went well.
std::optional<std::string> FaultOfEnd(const ProgramExit& exit);

}  // namespace kestrelon
