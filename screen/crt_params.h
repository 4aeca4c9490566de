// The 6845 register values and mode tables of the PC BIOS, and the mode set the shell does
// itself so that video memory is never cleared.
#pragma once

#include <array>
#include <cstdint>

namespace kestrelon {

struct ScreenContext;

using CrtRegisters = std::array<uint8_t, 16>;

// R0..R15 for one group of modes.
enum class CrtGroup : uint8_t {
    Text40 = 0,      // modes 0, 1
    Text80 = 1,      // modes 2, 3
    Graphics = 2,    // modes 4, 5, 6
    Monochrome = 3,  // mode 7
};

const CrtRegisters& CrtParams(CrtGroup group);
CrtGroup CrtGroupForMode(uint8_t mode);

inline constexpr uint8_t kHighestTableMode = 7;
// Characters per row of modes 0..7.
uint8_t ColumnsForMode(uint8_t mode);
// Mode-control register value of modes 0..7.
uint8_t ModeControlForMode(uint8_t mode);

enum class TextMode : uint8_t { Other, Text };

// Reads the BIOS mode into savedVideoMode; Text for modes 2, 3 and 7.
TextMode CheckTextMode(ScreenContext& shell);

// Puts the adapter into a mode as the BIOS would, without clearing video memory. The
// monochrome adapter always gets mode 7. A mode above 7 has no table entries: only its number
// goes back into the BIOS data, which is how a saved unknown mode is restored.
void ProgramCrtMode(ScreenContext& shell, uint16_t mode);

}  // namespace kestrelon
