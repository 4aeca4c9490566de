// The critical-error line: one line on row 24 naming the error and the drive or device, two
// tones, and R or I (and A where offered) as the answer. The INT 24h handler shows it, and so
// does a window that meets a device fault outside DOS (the printer).
#pragma once

#include <cstdint>
#include <string>

#include "platform/dos/critical_error.h"

namespace kestrelon {

struct ScreenContext;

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

// Message text, device text, ": ", prompt. A line longer than 79 characters loses characters of
// the device text first, then of the error text, never of the prompt.
std::string ComposeCriticalLine(const CriticalErrorText& error, CriticalChoices choices);

// The line on row 24, two standard tones and the answer (R, I, and A where offered), then the
// status line again. Also used for device faults the shell meets outside DOS (the printer).
CriticalAction AskCriticalAnswer(ScreenContext& shell, const CriticalErrorText& error,
                                 CriticalChoices choices);

}  // namespace kestrelon
