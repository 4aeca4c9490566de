// How an attribute byte of the text page looks on a terminal: the adapter's colour and
// monochrome rules turned into a terminal style, and the SGR sequence that changes the
// terminal from one style to another.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrelon {

// What the terminal can show.
enum class ColourSupport : uint8_t {
    None,    // NO_COLOR: attributes only (bold, underline, blink, reverse)
    Ansi16,  // the 16 ANSI colours, bright ones as 90-97 and 100-107
    Direct,  // 24-bit colour: the adapter's exact palette
};

// The choice from the environment: COLORTERM=truecolor or 24bit gives direct colour, a
// non-empty NO_COLOR none; null pointers stand for unset variables.
ColourSupport DetectColourSupport(const char* colorTerm, const char* noColor);

enum class AdapterKind : uint8_t {
    Colour,      // CGA rules: foreground bits 0-3, background 4-6, bit 7 blink or bright
    Monochrome,  // MDA rules: invisible, underline, normal, reverse; bit 3 intensity
};

enum class BlinkBit : uint8_t {
    Blinks,               // mode-control bit 5 set: attribute bit 7 blinks
    BrightensBackground,  // clear: bit 7 is the background's intensity
};

inline constexpr uint8_t kDefaultColour = 0xFF;

// A cell's look on the terminal. Colours are adapter colour numbers 0-15 (CGA order) or
// kDefaultColour for the terminal's own.
struct CellStyle {
    uint8_t foreground = kDefaultColour;
    uint8_t background = kDefaultColour;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const CellStyle&) const = default;
};

// A cell resolved for the terminal: the character to draw (CP437) and its style.
struct TerminalCell {
    uint8_t character = ' ';
    CellStyle style;

    bool operator==(const TerminalCell&) const = default;
};

TerminalCell ResolveCell(uint8_t character, uint8_t attribute, AdapterKind adapter, BlinkBit blink,
                         ColourSupport colours);

// Appends the shortest SGR sequence that takes the terminal from `from` (nullopt: unknown,
// so a reset is needed) to `to`; nothing when they are equal.
void AppendStyleChange(std::string& out, const std::optional<CellStyle>& from, const CellStyle& to,
                       ColourSupport colours);

}  // namespace kestrelon
