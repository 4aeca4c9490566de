// The Kestrelon program as the DOS loader starts it, and the resident state it leaves behind.
#pragma once

#include <cstdint>
#include <optional>

#include "browser/long_name.h"
#include "platform/dos/program_loader.h"
#include "platform/machine.h"
#include "platform/services/shell_data.h"
#include "resident/resident_state.h"
#include "resident/settings.h"
#include "resident/shell.h"

namespace kestrelon {

// The shell's resident data lies this many paragraphs into the program's block (after the PSP
// and the start of the code segment), inside the memory the program keeps.
inline constexpr uint16_t kShellDataParagraph = 0x0100;
// Paragraphs from the PSP that the program keeps resident.
inline constexpr uint16_t kResidentParagraphs = 0x0A16;
static_assert(kShellDataParagraph + shell_data::kFootprintParagraphs <= kResidentParagraphs,
              "the shell's data and copy buffer lie inside the memory kept resident");

// Everything that outlives one start of the program: the settings and the shell's state.
// The caller creates it and keeps it for as long as the program may be resident.
class Kestrelon {
  public:
    explicit Kestrelon(Machine& machine) : machine_(machine) {}
    Kestrelon(const Kestrelon&) = delete;
    Kestrelon& operator=(const Kestrelon&) = delete;

    Machine& GetMachine() { return machine_; }
    // Chosen by whoever starts the program (the host's KESTRELON_LONG_NAMES), before the start;
    // every start hands it to its shell.
    LongNames longNames = LongNames::Shown;
    Settings settings;
    uint16_t psp = 0;
    std::optional<Shell> shell;        // built at start-up, in the program's own memory
    std::optional<Resident> resident;  // the hooks' state, from installation on

  private:
    Machine& machine_;
};

// The program for the DOS loader, bound to the state it fills.
ModelledProgram KestrelonProgram(Kestrelon& kestrelon);

// Start-up, entered with DS = the PSP: interrupts off, the switches parsed, then the
// execute-only run or the installation. Ends the program; never returns normally.
void StartKestrelon(Kestrelon& kestrelon);

// Installation of the resident program (no X switch): the hooks with MainLoop as the pop-up's
// body, the sign-on screen and keep-resident; or the refusal beep when a copy owns INT 9.
// Ends the program either way. One Kestrelon per start: a resident copy keeps using its own.
[[noreturn]] void InstallResident(Kestrelon& kestrelon);

}  // namespace kestrelon
