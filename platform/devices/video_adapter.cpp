#include "platform/devices/video_adapter.h"

#include <algorithm>

namespace kestrelon {

namespace {

constexpr bool Has(uint8_t value, ModeControlBit bit) {
    return (value & static_cast<uint8_t>(bit)) != 0;
}

}  // namespace

VideoAdapter::VideoAdapter(Machine& machine, Adapter adapter)
    : machine_(machine),
      adapter_(adapter),
      crtcPort_(adapter == Adapter::Colour ? kColourCrtcPort : kMonochromeCrtcPort) {
    for (AdapterPort port : {AdapterPort::CrtcIndex, AdapterPort::CrtcData,
                             AdapterPort::ModeControl, AdapterPort::Status}) {
        machine_.ConnectPort(static_cast<uint16_t>(crtcPort_ + static_cast<uint16_t>(port)), this);
    }
    if (adapter_ == Adapter::Colour) {
        machine_.ConnectPort(
            static_cast<uint16_t>(crtcPort_ + static_cast<uint16_t>(AdapterPort::ColourSelect)),
            this);
    }
}

uint16_t VideoAdapter::VideoSegment() const {
    return adapter_ == Adapter::Colour ? kColourVideoSegment : kMonochromeVideoSegment;
}

uint8_t VideoAdapter::StatusAt(Nanoseconds time) {
    Nanoseconds inFrame = time % kFrameTime;
    uint8_t status = 0;
    if (inFrame >= kFrameTime - kVerticalRetraceTime) {
        status |= static_cast<uint8_t>(StatusBit::VerticalRetrace) |
                  static_cast<uint8_t>(StatusBit::DisplayInactive);
    } else if (inFrame % kLineTime >= kLineTime - kHorizontalRetraceTime) {
        status |= static_cast<uint8_t>(StatusBit::DisplayInactive);
    }
    return status;
}

Nanoseconds VideoAdapter::NextStatusChange(Nanoseconds time, uint8_t mask) {
    const Nanoseconds inFrame = time % kFrameTime;
    const Nanoseconds frameStart = time - inFrame;
    constexpr Nanoseconds kRetraceStart = kFrameTime - kVerticalRetraceTime;
    if (inFrame >= kRetraceStart) {
        return frameStart + kFrameTime;
    }
    if ((mask & static_cast<uint8_t>(StatusBit::DisplayInactive)) == 0) {
        return frameStart + kRetraceStart;  // the lines' retraces show in bit 0 only
    }
    const Nanoseconds lineStart = inFrame - inFrame % kLineTime;
    const Nanoseconds horizontalStart = lineStart + kLineTime - kHorizontalRetraceTime;
    const Nanoseconds next = inFrame < horizontalStart ? horizontalStart : lineStart + kLineTime;
    return frameStart + std::min(next, kRetraceStart);
}

std::optional<Nanoseconds> VideoAdapter::SteadyUntil(uint16_t port, uint8_t mask,
                                                     Nanoseconds time) const {
    constexpr uint8_t kLiveBits = static_cast<uint8_t>(StatusBit::DisplayInactive) |
                                  static_cast<uint8_t>(StatusBit::VerticalRetrace);
    if (static_cast<AdapterPort>(port - crtcPort_) != AdapterPort::Status ||
        (mask & kLiveBits) == 0) {
        return std::nullopt;
    }
    return NextStatusChange(time, mask);
}

uint8_t VideoAdapter::In(uint16_t port) {
    switch (static_cast<AdapterPort>(port - crtcPort_)) {
        case AdapterPort::CrtcIndex:
            return crtc_.SelectedIndex();
        case AdapterPort::CrtcData:
            return crtc_.ReadData();
        case AdapterPort::Status:
            return StatusAt(machine_.Now());
        default:
            return 0xFF;  // the mode-control and colour-select registers are write only
    }
}

void VideoAdapter::Out(uint16_t port, uint8_t value) {
    switch (static_cast<AdapterPort>(port - crtcPort_)) {
        case AdapterPort::CrtcIndex:
            crtc_.SelectIndex(value);
            break;
        case AdapterPort::CrtcData:
            crtc_.WriteData(value);
            break;
        case AdapterPort::ModeControl:
            modeControl_ = value;
            break;
        case AdapterPort::ColourSelect:
            colourSelect_ = value;
            break;
        default:
            break;
    }
}

AdapterState VideoAdapter::State() const {
    AdapterState state;
    state.adapter = adapter_;
    state.videoSegment = VideoSegment();
    state.displayEnabled = Has(modeControl_, ModeControlBit::VideoEnable);
    state.blinkEnabled = Has(modeControl_, ModeControlBit::Blink);
    bool graphics = adapter_ == Adapter::Colour && Has(modeControl_, ModeControlBit::Graphics);
    state.kind = graphics ? DisplayKind::Graphics : DisplayKind::Text;
    state.columns =
        adapter_ == Adapter::Monochrome || Has(modeControl_, ModeControlBit::HighResolutionText)
            ? 80
            : 40;
    state.startAddress = crtc_.StartAddress();

    constexpr int kRows = 25;
    int cell = crtc_.CursorAddress() - crtc_.StartAddress();
    bool onPage = cell >= 0 && cell < kRows * state.columns;
    if (onPage) {
        state.cursor.row = static_cast<uint8_t>(cell / state.columns);
        state.cursor.column = static_cast<uint8_t>(cell % state.columns);
    }
    state.cursor.startLine = crtc_.CursorStartLine();
    state.cursor.endLine = crtc_.CursorEndLine();
    state.cursor.visible = onPage && crtc_.CursorModeBits() != CursorMode::Hidden && !graphics;
    return state;
}

}  // namespace kestrelon
