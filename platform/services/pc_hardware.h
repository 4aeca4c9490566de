// The PC hardware and BIOS fields the program's display and speaker code reads and writes
// directly (the BIOS data fields, ports and segments come from the PC's register map headers,
// which the service layer publishes), and the video modes it tells apart.
#pragma once

#include <cstdint>

#include "platform/bios/bios_data_area.h"
#include "platform/devices/speaker.h"
#include "platform/devices/system_control_port.h"
#include "platform/devices/video_adapter.h"
#include "platform/far_pointer.h"

namespace kestrelon {

constexpr uint16_t AdapterPortAt(uint16_t crtcPort, AdapterPort port) {
    return static_cast<uint16_t>(crtcPort + static_cast<uint16_t>(port));
}

inline constexpr uint16_t kColourModeControlPort =
    AdapterPortAt(kColourCrtcPort, AdapterPort::ModeControl);  // 3D8h
inline constexpr uint16_t kColourStatusPort =
    AdapterPortAt(kColourCrtcPort, AdapterPort::Status);  // 3DAh
// 80x25 text, colour burst off, display disabled, blink on.
inline constexpr uint8_t kModeControlDisplayOff = 0x25;

enum class ShellVideoMode : uint8_t {
    Text40Colour = 0x00,
    Text40 = 0x01,
    Text80 = 0x02,  // 80x25 black and white on the colour adapter
    Text80Colour = 0x03,
    Graphics320Colour = 0x04,
    Graphics320 = 0x05,
    Graphics640 = 0x06,
    Monochrome = 0x07,  // 80x25 on the monochrome adapter
};

constexpr uint8_t ModeNumber(ShellVideoMode mode) {
    return static_cast<uint8_t>(mode);
}

// Channel 2, low byte then high byte, square wave, binary.
inline constexpr uint8_t kTimerChannel2SquareWave = 0xB6;
inline constexpr uint8_t kSpeakerOnBits = static_cast<uint8_t>(SystemControlBit::TimerGate) |
                                          static_cast<uint8_t>(SystemControlBit::SpeakerData);

}  // namespace kestrelon
