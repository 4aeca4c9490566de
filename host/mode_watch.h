// The modes of the child's screen that libvterm 0.1.4 keeps but does not report (its DECRQM
// answers nothing for them): insert mode, the keypad's mode, how the character sets G0 to G3
// were designated, and the cursor style the program chose. They are followed in the sequences
// libvterm is handed; a full reset (RIS) puts them back.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "host/shadow_framer.h"
#include "host/terminal_modes.h"

namespace kestrelon {

class ModeWatch {
  public:
    void Take(const FramedSequence& sequence);

    // `modes` with the followed modes written in.
    void FillIn(TerminalModes& modes) const;

  private:
    void TakeEscape(const FramedSequence& sequence);

    bool insert_ = false;
    bool applicationKeypad_ = false;
    std::array<std::string, 4> designations_;
    std::optional<int> cursorStyle_;
};

}  // namespace kestrelon
