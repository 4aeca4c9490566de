// The terminal host of the execute-only run: its handlers on the event loop. When the modelled
// program waits, the frame goes out, then the loop sleeps on the terminal and the resize notice
// until a key, a resize or the program's deadline (or the escape timeout). A closed terminal
// ends the program (as DOS function 4Ch would) and stays on the loop for the run to report.
#pragma once

#include <optional>

#include "host/bell.h"
#include "host/event_loop.h"
#include "host/key_decoder.h"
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

    // Why the terminal can no longer be used, once it cannot.
    const std::optional<TerminalEnd>& TerminalEnded() const { return loop_.TerminalEnded(); }

  private:
    // Takes keys into the queue (while the page cannot be shown, only Esc); whether the
    // keyboard got any.
    bool Take(const std::vector<DecodedKey>& keys);
    void TakeResize();
    void ReadKeys(short revents);
    // Ends the program on a closed terminal: the wait cannot go on.
    void EndOnClosedTerminal();

    Pc& pc_;
    TerminalOutput& output_;
    EventLoop loop_;
    TerminalKeys input_;
    TerminalRenderer renderer_;
    HostTerminal terminal_;
    TerminalSize size_;
    bool repaint_ = false;
    bool keyTaken_ = false;  // in this wait
};

}  // namespace kestrelon
