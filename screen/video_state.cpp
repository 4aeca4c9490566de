// Switching the colour adapter's display off and on at a vertical retrace, the retrace wait,
// the page clear and the BIOS cursor calls.
#include "screen/video_state.h"

#include "platform/services/bios_calls.h"
#include "screen/draw_primitives.h"
#include "screen/screen_context.h"

namespace kestrelon {
namespace {

// A frame lasts about 4,200 status reads; a status port that never changes ends the wait here
// instead of hanging the shell.
constexpr int kRetracePollLimit = 100'000;
constexpr uint8_t kRetraceBit = static_cast<uint8_t>(StatusBit::VerticalRetrace);

// Waits out a retrace in progress, then for the next one to begin: two loops on the status port.
void WaitRetraceStart(Machine& machine) {
    machine.PollPort(kColourStatusPort, kRetraceBit, 0, kRetracePollLimit);
    machine.PollPort(kColourStatusPort, kRetraceBit, kRetraceBit, kRetracePollLimit);
}

}  // namespace

void VideoOff(ScreenContext& shell) {
    VideoState& video = shell.video;
    if (video.videoOff == kFlagSet || video.OnMonochromeAdapter()) {
        return;
    }
    video.videoOff = kFlagSet;
    WaitRetraceStart(shell.machine);
    shell.machine.Out(kColourModeControlPort, kModeControlDisplayOff);
}

void VideoOn(ScreenContext& shell) {
    VideoState& video = shell.video;
    if (video.videoOff == kFlagClear || video.OnMonochromeAdapter()) {
        return;
    }
    video.videoOff = kFlagClear;
    WaitRetraceStart(shell.machine);
    shell.machine.Out(kColourModeControlPort,
                      shell.machine.memory.Read8(BiosAddress(BiosField::ModeControl)));
}

void WaitRetrace(ScreenContext& shell) {
    if (shell.video.videoOff == kFlagSet || shell.video.OnMonochromeAdapter()) {
        return;
    }
    WaitRetraceStart(shell.machine);
}

void ClearScreen(ScreenContext& shell) {
    SetCursorPos(shell, ScreenPos{0, 0});
    VideoOff(shell);
    for (uint16_t offset = 0; offset < kTextScreenBytes; offset += 2) {
        WriteCell(shell, offset, kBlank, shell.video.attrNormal);
    }
    VideoOn(shell);
}

void SetCursorVisible(ScreenContext& shell, CursorVisibility visibility) {
    SetCursorType(shell, visibility == CursorVisibility::Shown ? shell.video.cursorShape
                                                               : kHiddenCursorShape);
}

void SetCursorType(ScreenContext& shell, uint16_t shape) {
    BiosSetCursorType(shell.machine, shape);
}

void SetCursorPos(ScreenContext& shell, ScreenPos pos) {
    BiosSetCursorPosition(shell.machine, pos.row, pos.column);
    CellAddress(shell, pos);
}

ScreenPos ReadCursorPos(ScreenContext& shell) {
    const CursorReading cursor = BiosReadCursorPosition(shell.machine);
    return ScreenPos{cursor.row, cursor.column};
}

}  // namespace kestrelon
