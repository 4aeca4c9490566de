// The terminal host of the execute-only run: when the modelled program waits, the frame goes
// out, then the process sleeps in poll(2) on the terminal and the resize notice until a key, a
// resize or the program's deadline (or the escape timeout); the clock, the key decoding, the
// escape timeout and the key queue are the ones the resident run uses too.
#pragma once

#include <optional>

#include "host/bell.h"
#include "host/host_clock.h"
#include "host/key_decoder.h"
#include "host/key_queue.h"
#include "host/terminal.h"
#include "host/terminal_keys.h"
#include "host/terminal_output.h"
#include "host/terminal_renderer.h"
#include "platform/machine_host.h"
#include "platform/pc/pc.h"

namespace kestrelon {

struct HostTerminal {
    int inputFd = 0;
    int outputFd = 1;
    ResizeWatch* resizes = nullptr;  // none: the size is read once
    Bell* bell = nullptr;            // rings when typed keys had to be dropped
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
    // Takes keys into the queue (while the page cannot be shown, only Esc); whether the
    // keyboard got any.
    bool Take(const std::vector<DecodedKey>& keys);
    void TakeResize();

    Pc& pc_;
    TerminalOutput& output_;
    HostClock clock_;
    TerminalKeys input_;
    KeyQueue queue_;
    TerminalRenderer renderer_;
    HostTerminal terminal_;
    TerminalSize size_;
    bool repaint_ = false;
};

}  // namespace kestrelon
