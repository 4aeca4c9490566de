// The terminal's input as keys, for both runs: the bytes read and decoded, and a lone Esc (or
// any unfinished sequence) taken as it is once the escape timeout has passed since the last
// byte read, in real time (not in the machine's, which may run ahead). Only a read re-arms the
// timeout; a wake for anything else (child output, a timer) does not put it off.
#pragma once

#include <optional>
#include <vector>

#include "host/host_clock.h"
#include "host/key_decoder.h"
#include "host/terminal_end.h"
#include "platform/result.h"

namespace kestrelon {

class TerminalKeys {
  public:
    TerminalKeys(KeyDecoder decoder, const HostClock& clock)
        : decoder_(std::move(decoder)), clock_(clock) {}

    // One read(2) of the terminal: the keys the bytes complete (none when interrupted or
    // nothing was there), or the terminal's end (the end of input, or the terminal failed).
    Result<std::vector<DecodedKey>, TerminalEnd> Read(int fd);

    // When the waiting bytes are to be taken as they are; nothing while none wait.
    std::optional<Nanoseconds> EscapeDeadline() const {
        return escapeAt_ ? std::optional(clock_.OnMachineScale(*escapeAt_)) : std::nullopt;
    }

    // The waiting bytes as keys, once the escape timeout has passed.
    std::vector<DecodedKey> FlushIfDue();

  private:
    KeyDecoder decoder_;
    const HostClock& clock_;
    std::optional<Nanoseconds> escapeAt_;  // in the clock's real time (RealElapsed)
};

}  // namespace kestrelon
