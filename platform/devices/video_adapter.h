// The display adapter: the colour graphics adapter (ports 3D4h-3DAh, memory at B800h) or the
// monochrome display adapter (ports 3B4h-3BAh, memory at B000h). It owns the 6845, the
// mode-control and colour-select registers and the status port whose retrace bits follow the
// machine clock, and tells the host renderer what the adapter shows.
#pragma once

#include <cstdint>

#include "platform/devices/crtc.h"
#include "platform/machine.h"

namespace kestrelon {

enum class Adapter : uint8_t {
    Colour,      // colour graphics adapter, 3D4h, B800h
    Monochrome,  // monochrome display adapter, 3B4h, B000h
};

inline constexpr uint16_t kColourCrtcPort = 0x3D4;
inline constexpr uint16_t kMonochromeCrtcPort = 0x3B4;
inline constexpr uint16_t kColourVideoSegment = 0xB800;
inline constexpr uint16_t kMonochromeVideoSegment = 0xB000;

// Offsets of the adapter's ports from its 6845 index port.
enum class AdapterPort : uint16_t {
    CrtcIndex = 0x0,
    CrtcData = 0x1,
    ModeControl = 0x4,   // 3D8h / 3B8h
    ColourSelect = 0x5,  // 3D9h (colour adapter only)
    Status = 0x6,        // 3DAh / 3BAh
};

// Bits of the mode-control register.
enum class ModeControlBit : uint8_t {
    HighResolutionText = 0x01,  // 80 columns (colour); must be set on the monochrome adapter
    Graphics = 0x02,            // graphics instead of text (colour adapter)
    BlackAndWhite = 0x04,       // colour burst off
    VideoEnable = 0x08,         // the picture is shown
    HighResolutionGraphics = 0x10,
    Blink = 0x20,  // attribute bit 7 blinks instead of giving a bright background
};

// Bits of the status port.
enum class StatusBit : uint8_t {
    DisplayInactive = 0x01,  // horizontal or vertical retrace: memory may be touched
    VerticalRetrace = 0x08,  // the beam returns to the top
};

enum class DisplayKind : uint8_t {
    Text,
    Graphics,
};

struct CursorState {
    uint8_t row = 0;
    uint8_t column = 0;
    uint8_t startLine = 0;
    uint8_t endLine = 0;
    bool visible = false;  // shown by the 6845 and on the page
};

// What the renderer needs to draw the page.
struct AdapterState {
    Adapter adapter = Adapter::Colour;
    uint16_t videoSegment = kColourVideoSegment;
    bool displayEnabled = false;
    bool blinkEnabled = false;
    DisplayKind kind = DisplayKind::Text;
    uint8_t columns = 80;
    uint16_t startAddress = 0;  // in cells from the segment's start
    CursorState cursor;
};

// Frame timing: 60 frames a second, the last 1.25 ms of each in vertical retrace; lines of
// 63.5 µs whose last 10 µs are horizontal retrace.
inline constexpr Nanoseconds kFrameTime{16'666'667};
inline constexpr Nanoseconds kVerticalRetraceTime{1'250'000};
inline constexpr Nanoseconds kLineTime{63'500};
inline constexpr Nanoseconds kHorizontalRetraceTime{10'000};

class VideoAdapter : public PortDevice {
  public:
    VideoAdapter(Machine& machine, Adapter adapter);

    uint8_t In(uint16_t port) override;
    void Out(uint16_t port, uint8_t value) override;
    // The status port's bits follow the clock: a polling loop is taken to their next change.
    std::optional<Nanoseconds> SteadyUntil(uint16_t port, uint8_t mask,
                                           Nanoseconds time) const override;

    Adapter Kind() const { return adapter_; }
    uint16_t CrtcPort() const { return crtcPort_; }
    uint16_t VideoSegment() const;
    const Crtc6845& Crtc() const { return crtc_; }
    uint8_t ModeControl() const { return modeControl_; }
    uint8_t ColourSelect() const { return colourSelect_; }
    AdapterState State() const;

    // The status bits at a machine time, and the next time after it at which those of `mask`
    // may change.
    static uint8_t StatusAt(Nanoseconds time);
    static Nanoseconds NextStatusChange(Nanoseconds time, uint8_t mask);

  private:
    Machine& machine_;
    Adapter adapter_;
    uint16_t crtcPort_;
    Crtc6845 crtc_;
    uint8_t modeControl_ = 0;
    uint8_t colourSelect_ = 0;
};

}  // namespace kestrelon
