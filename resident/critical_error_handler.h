// The shell's critical-error handler (INT 24h while the shell is up, in a pop-up or in the
// execute-only run): one line on row 24 naming the error and the drive or device, two tones,
// and R or I as the answer. It never answers Abort while the shell is up: in a pop-up that
// would end the interrupted program from inside the shell, and in the execute-only run it
// would end the run as if it had gone well, with the screen left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/critical_error.h"
#include "platform/far_pointer.h"

namespace kestrelon {

class Machine;
struct Resident;
struct Shell;

enum class CriticalChoices : uint8_t {
    RetryIgnore,       // the shell's own calls: Abort is neither offered nor taken
    RetryAbortIgnore,  // a call that another program issued
};

// The error as the handler names it.
struct CriticalErrorText {
    uint8_t criticalCode = 0;  // the error code's low four bits; 0Dh for General Failure on a disk
    std::string deviceText;    // a drive letter or a device name of up to 8 characters
};

// The message-line buffer holds 79 characters and the terminator.
inline constexpr size_t kCriticalLineLimit = 79;

// From the registers of the INT 24h convention (DI, AH, AL, BP:SI).
CriticalErrorText DecodeCriticalError(const Machine& machine);
// Message text, device text, ": ", prompt. A line longer than 79 characters loses characters of
// the device text first, then of the error text, never of the prompt.
std::string ComposeCriticalLine(const CriticalErrorText& error, CriticalChoices choices);

// The line on row 24, two standard tones and the answer (R, I, and A where offered), then the
// status line again. Also used for device faults the shell meets outside DOS (the printer).
CriticalAction AskCriticalAnswer(Shell& shell, const CriticalErrorText& error,
                                 CriticalChoices choices);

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
