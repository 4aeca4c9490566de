// The machine's host on a real terminal: when the modelled program waits, the frame goes out,
// then the process sleeps in poll(2) on the terminal and the resize notice until a key, a
// resize or the program's deadline (or the end of a pending escape sequence); the machine's
// clock follows the monotonic clock, and each key goes to the keyboard as its scan codes.
#pragma once

#include <chrono>
#include <optional>

#include "host/key_decoder.h"
#include "host/terminal.h"
#include "host/terminal_output.h"
#include "host/terminal_renderer.h"
#include "platform/machine_host.h"
#include "platform/pc/pc.h"

namespace kestrelon {

// The terminal is gone (end of input, or output refused): the program cannot go on.
struct TerminalClosed {
    int error = 0;  // errno, 0 for the end of input
};

struct HostTerminal {
    int inputFd = 0;
    int outputFd = 1;
    ResizeWatch* resizes = nullptr;  // none: the size is read once
};

class HostLoop : public MachineHost {
  public:
    HostLoop(Pc& pc, TerminalOutput& output, KeyDecoder decoder, ColourSupport colours,
             HostTerminal terminal);

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override;

    // Sends the frame now (drawn afresh after a resize or when asked).
    void ShowFrame();
    void RepaintNextFrame() { repaint_ = true; }

    TerminalSize Size() const { return size_; }

  private:
    enum class Fed : uint8_t { Nothing, Keys };

    Nanoseconds RealNow() const;
    void SyncClock(Machine& machine);
    Fed ReadInput();
    Fed Feed(const std::vector<DecodedKey>& keys);
    void TakeResize();

    Pc& pc_;
    TerminalOutput& output_;
    KeyDecoder decoder_;
    TerminalRenderer renderer_;
    HostTerminal terminal_;
    TerminalSize size_;
    bool repaint_ = false;
    std::chrono::steady_clock::time_point origin_;
    Nanoseconds offset_{0};  // machine time minus real time since origin_
    std::optional<Nanoseconds> escapeSince_;
};

}  // namespace kestrelon
