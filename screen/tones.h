// The speaker tones, sounded through timer channel 2 and the speaker gate of port 61h.
#pragma once

#include <cstdint>

namespace kestrelon {

struct ScreenContext;

struct ToneSettings {
    uint16_t toneDivisor = 0x0400;     // about 1165 Hz
    uint16_t toneLength = 0x4000;      // the standard tone's wait count
    uint16_t longToneLength = 0xFFFE;  // the long tone's wait count, run twice
    uint8_t toneRepeat = 0x00;         // FFh: the next tone's wait runs twice
};

inline constexpr uint16_t kShortHighDivisor = 0x0200;
inline constexpr uint16_t kShortHighLength = 0x2000;

// One tone: 1,193,182 Hz / divisor for count wait iterations.
void Tone(ScreenContext& shell, uint16_t divisor, uint16_t count);
// Refused keys and characters, moves past an end.
void StandardTone(ScreenContext& shell);
// A mark that cannot be set.
void ShortHighTone(ScreenContext& shell);
// File-error reports, a wrong password, refused printer choices.
void LongTone(ScreenContext& shell);

}  // namespace kestrelon
