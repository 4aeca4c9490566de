// The speaker on a terminal: one bell character per tone, gathered with the frame so that it
// goes out when the program next waits (the tone's length passes in that wait). Silenced, the
// tones are only recorded by the speaker model. A burst of keys typed ahead that are refused
// one after another rings once, as its tones pass in machine time only (HoldTones).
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
    void Ring();

    // The tones that start from now on ring no bell, until ReleaseTones: the host holds them
    // once a tone has sounded with more keys waiting, and releases them when the program has
    // caught up with the keys.
    void HoldTones() { held_ = true; }
    void ReleaseTones() { held_ = false; }

  private:
    TerminalOutput& output_;
    Sound sound_;
    bool held_ = false;
};

}  // namespace kestrelon
