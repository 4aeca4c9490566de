// The shell's critical-error handler (INT 24h while the shell is up, in a pop-up or in the
// execute-only run) answers with the critical-error line (screen/critical_line.h). It never
// answers Abort while the shell is up: in a pop-up that would end the interrupted program from
// inside the shell, and in the execute-only run it would end the run as if it had gone well,
// with the screen left as it was.
#pragma once

#include <cstdint>

#include "platform/far_pointer.h"
#include "screen/critical_line.h"

namespace kestrelon {

class Machine;
struct Resident;
struct Shell;

// From the registers of the INT 24h convention (DI, AH, AL, BP:SI).
CriticalErrorText DecodeCriticalError(const Machine& machine);

// Around the pop-up's main loop: the INT 24h vector saved and pointed at the handler, and put
// back.
void InstallCriticalHandler(Resident& resident);
void RemoveCriticalHandler(Resident& resident);

// The INT 24h handler: AL = 0 ignore, 1 retry; every other register as it came.
void CriticalErrorHandler(Resident& resident);

// The execute-only run has no resident hooks: while this object lives, the same handler stands
// at its entry in the program's code segment and INT 24h points at it; the vector is put back
// when it goes, on every way out.
class RunCriticalHandler {
  public:
    RunCriticalHandler(Shell& shell, uint16_t codeSegment);
    RunCriticalHandler(const RunCriticalHandler&) = delete;
    RunCriticalHandler& operator=(const RunCriticalHandler&) = delete;
    ~RunCriticalHandler();

  private:
    Machine& machine_;
    FarPtr savedVector_;
};

}  // namespace kestrelon
