// Modelled programs and how they end. A program is C++ placed at its code segment (PSP + 10h);
// DOS loads it by name from a registry that the host and the tests fill. A program's end never
// returns: it unwinds to the loader that started it, which puts the parent back.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

namespace kestrelon {

// How the last program ended (AH of function 4Dh).
enum class ExitKind : uint8_t {
    Normal = 0x00,
    ControlBreak = 0x01,
    CriticalError = 0x02,
    KeepResident = 0x03,
};

struct ProgramExit {
    uint8_t code = 0;
    ExitKind kind = ExitKind::Normal;
    bool operator==(const ProgramExit&) const = default;
};

// Thrown by INT 20h, 27h and functions 00h, 31h, 4Ch (and by Abort on a critical error);
// caught only by the loader.
struct ProgramEnded {
    ProgramExit exit;
    std::optional<uint16_t> residentParagraphs;  // set when the block stays resident
};

struct ModelledProgram {
    // Runs with DS = ES = PSP and CS = PSP + 10h; returning ends the program as INT 20h does.
    NativeHandler entry;
};

// Programs that function 4Bh can start, by file name ("PROMPT.COM").
class ProgramRegistry {
  public:
    void Add(std::string fileName, ModelledProgram program);
    // Looks a DOS path up by its last component, in any case; "NAME" also finds NAME.COM and
    // NAME.EXE.
    const ModelledProgram* Find(std::string_view path) const;

  private:
    std::map<std::string, ModelledProgram> programs_;
};

// The command tail from the program's arguments: joined by blanks, at most the 126 characters
// the PSP holds.
std::string CommandTailOf(std::span<const std::string> arguments);

}  // namespace kestrelon
