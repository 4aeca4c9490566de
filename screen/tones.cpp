// Speaker tones through timer channel 2: program the divisor, open the gate and the speaker
// bits of port 61h, wait, and put port 61h back.
#include "screen/tones.h"

#include "platform/busy_wait.h"
#include "platform/services/pc_hardware.h"
#include "screen/screen_context.h"

namespace kestrelon {

void Tone(ScreenContext& shell, uint16_t divisor, uint16_t count) {
    Machine& machine = shell.machine;
    machine.Out(kTimerControlPort, kTimerChannel2SquareWave);
    machine.Out(kTimerChannel2Port, static_cast<uint8_t>(divisor));
    machine.Out(kTimerChannel2Port, static_cast<uint8_t>(divisor >> 8));
    const uint8_t kept = machine.In(kSystemControlPort);
    machine.Out(kSystemControlPort, static_cast<uint8_t>(kept | kSpeakerOnBits));
    BusyWait(machine, count);
    if (shell.tones.toneRepeat == 0xFF) {
        shell.tones.toneRepeat = 0x00;
        BusyWait(machine, count);
    }
    machine.Out(kSystemControlPort, kept);
}

void StandardTone(ScreenContext& shell) {
    Tone(shell, shell.tones.toneDivisor, shell.tones.toneLength);
}

void ShortHighTone(ScreenContext& shell) {
    Tone(shell, kShortHighDivisor, kShortHighLength);
}

void LongTone(ScreenContext& shell) {
    shell.tones.toneRepeat = 0xFF;
    Tone(shell, shell.tones.toneDivisor, shell.tones.longToneLength);
}

}  // namespace kestrelon
