// The BIOS video parameter tables: 6845 register values per group of modes, columns and
// mode-control values per mode, and the size of a page.
#pragma once

#include <array>
#include <cstdint>

namespace kestrelon {

using CrtcTable = std::array<uint8_t, 16>;  // R0..R15

inline constexpr CrtcTable kCrtc40x25 = {0x38, 0x28, 0x2D, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                         0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
inline constexpr CrtcTable kCrtc80x25 = {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C,
                                         0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
inline constexpr CrtcTable kCrtcGraphics = {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70,
                                            0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00};
inline constexpr CrtcTable kCrtcMonochrome = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19,
                                              0x02, 0x0D, 0x0B, 0x0C, 0x00, 0x00, 0x00, 0x00};

inline constexpr uint8_t kMonochromeMode = 7;
inline constexpr uint8_t kTextRows = 25;

struct VideoModeInfo {
    const CrtcTable* crtc;
    uint8_t columns;
    uint8_t modeControl;  // with the display enabled
    uint16_t pageSize;    // bytes
    bool text;
};

// Modes 0..7 of the colour and monochrome adapters.
inline constexpr std::array<VideoModeInfo, 8> kVideoModes = {{
    {&kCrtc40x25, 40, 0x2C, 0x0800, true},       // 0: 40x25 text, colour burst off
    {&kCrtc40x25, 40, 0x28, 0x0800, true},       // 1: 40x25 text
    {&kCrtc80x25, 80, 0x2D, 0x1000, true},       // 2: 80x25 text, colour burst off
    {&kCrtc80x25, 80, 0x29, 0x1000, true},       // 3: 80x25 text
    {&kCrtcGraphics, 40, 0x2A, 0x4000, false},   // 4: 320x200 four colours
    {&kCrtcGraphics, 40, 0x2E, 0x4000, false},   // 5: 320x200, colour burst off
    {&kCrtcGraphics, 80, 0x1E, 0x4000, false},   // 6: 640x200 two colours
    {&kCrtcMonochrome, 80, 0x29, 0x1000, true},  // 7: monochrome 80x25 text
}};

inline constexpr uint16_t kColourVideoMemoryBytes = 0x4000;
inline constexpr uint16_t kMonochromeVideoMemoryBytes = 0x1000;
inline constexpr uint8_t kDefaultColourSelect = 0x30;
inline constexpr uint8_t kMode6ColourSelect = 0x3F;
inline constexpr uint16_t kBlankCell = 0x0720;  // space on grey on black

}  // namespace kestrelon
