// The speaker on a terminal: one bell character per tone, gathered with the frame so that it
// goes out when the program next waits (the tone's length passes in that wait). Silenced, the
// tones are only recorded by the speaker model.
#pragma once

#include "host/host_settings.h"
#include "host/terminal_output.h"
#include "platform/devices/speaker.h"

namespace kestrelon {

class Bell : public ToneSink {
  public:
    Bell(TerminalOutput& output, Sound sound) : output_(output), sound_(sound) {}

    void ToneStarted(uint32_t frequencyHz) override;
    // One bell of the host's own (keys dropped), unless silenced.
    void Ring() { ToneStarted(0); }

  private:
    TerminalOutput& output_;
    Sound sound_;
};

}  // namespace kestrelon
