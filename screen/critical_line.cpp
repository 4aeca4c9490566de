// Composing and showing the critical-error line, and its answer loop.
#include "screen/critical_line.h"

#include <algorithm>

#include "data/critical_messages.h"
#include "screen/keyboard_input.h"
#include "screen/screen_context.h"
#include "screen/text_routines.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {

namespace {

constexpr uint8_t kGeneralFailure = static_cast<uint8_t>(CriticalCode::GeneralFailure);

// Codes 0Eh and 0Fh have no text of their own: they read as General Failure.
std::string_view MessageFor(uint8_t criticalCode) {
    return criticalCode < criticalMessages.size() ? criticalMessages[criticalCode]
                                                  : criticalMessages[kGeneralFailure];
}

CriticalAction AskAnswer(ScreenContext& shell, CriticalChoices choices) {
    for (;;) {
        const uint8_t typed = UpperCased(GetKey(shell).Ascii());
        switch (typed) {
            case 'R':
                return CriticalAction::Retry;
            case 'I':
                return CriticalAction::Ignore;
            case 'A':
                if (choices == CriticalChoices::RetryAbortIgnore) {
                    return CriticalAction::Abort;
                }
                break;  // not offered: ignored without a tone
            default:
                StandardTone(shell);
                break;
        }
    }
}

}  // namespace

std::string ComposeCriticalLine(const CriticalErrorText& error, CriticalChoices choices) {
    std::string_view message = MessageFor(error.criticalCode);
    std::string_view device = error.deviceText;
    const std::string_view prompt =
        choices == CriticalChoices::RetryIgnore ? kTwoChoicePrompt : kThreeChoicePrompt;
    size_t length = message.size() + device.size() + kCriticalSeparator.size() + prompt.size();
    if (length > kCriticalLineLimit) {
        const size_t cut = std::min(length - kCriticalLineLimit, device.size());
        device.remove_suffix(cut);
        length -= cut;
    }
    if (length > kCriticalLineLimit) {
        message.remove_suffix(std::min(length - kCriticalLineLimit, message.size()));
    }
    std::string line(message);
    line += device;
    line += kCriticalSeparator;
    line += prompt;
    return line;
}

CriticalAction AskCriticalAnswer(ScreenContext& shell, const CriticalErrorText& error,
                                 CriticalChoices choices) {
    SetMessageText(shell, ComposeCriticalLine(error, choices));
    ShowMessageLine(shell);
    StandardTone(shell);
    StandardTone(shell);
    const CriticalAction action = AskAnswer(shell, choices);
    ShowStatusLine(shell);
    return action;
}

}  // namespace kestrelon
