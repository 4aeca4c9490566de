// The help screen drawn from its layout, its monochrome version, and the function-key card.
#include "screen/help_screen.h"

#include "data/help_layout.h"
#include "screen/batch_draw.h"
#include "screen/draw_primitives.h"
#include "screen/layout.h"
#include "screen/screen_context.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kHelpBright = 0x4F;
constexpr uint8_t kLastLineCharacter = 0xAA;  // box characters lie above it
constexpr uint8_t kMonoReverse = 0x70;

constexpr uint8_t kKeyCardAttr = 0x0E;  // yellow on black
constexpr ScreenRect kKeyCardRect{{0, 50}, {12, 75}};
constexpr ScreenPos kKeyCardTitle{1, 53};
constexpr uint8_t kKeyCardFirstRow = 3;
constexpr uint8_t kKeyCardColumn = 52;

}  // namespace

void MonoHelpFixup(ScreenContext& shell) {
    if (!shell.video.IsMono()) {
        return;
    }
    VideoOff(shell);
    const Memory& memory = shell.machine.memory;
    for (uint16_t cell = 0; cell < kScreenCells; ++cell) {
        auto offset = static_cast<uint16_t>(cell * 2);
        uint8_t character = memory.Read8(FarPtr{shell.video.videoSegment, offset});
        uint8_t attribute =
            memory.Read8(FarPtr{shell.video.videoSegment, static_cast<uint16_t>(offset + 1)});
        bool bright = attribute == kHelpBright && character <= kLastLineCharacter;
        WriteAttribute(shell, offset, bright ? kAttrMonoHighlight : kAttrMonoNormal);
    }
    VideoOn(shell);
    PaintAttr(shell, ScreenPos{2, 1}, kMonoReverse, 34);
    PaintAttr(shell, ScreenPos{2, 36}, kMonoReverse, 43);
    PaintAttr(shell, ScreenPos{24, 0}, kMonoReverse, 80);
}

void ShowHelp(ScreenContext& shell) {
    // The page comes back as it was before the screen covered it, the cursor on the same entry.
    WindowScope window(shell, std::nullopt, ListRedraw::KeepCursor);
    {
        const BatchDraw batch(shell);
        DrawLayout(shell, HelpLayout());
        MonoHelpFixup(shell);
    }
    GetKey(shell);
}

Key ShowKeyCard(ScreenContext& shell) {
    VideoState& video = shell.video;
    WindowScope window(shell,
                       WindowColours{kKeyCardAttr, video.attrNormal, video.attrHighlight, {}},
                       ListRedraw::KeepCursor);
    {
        const WindowDraw drawing(shell, kKeyCardRect, video.attrWindow);
        PutString(shell, kKeyCardTitle, "FUNCTION DEFINITIONS");
        DrawFrameDivider(shell);
        for (size_t i = 0; i < keyCardLines.size(); ++i) {
            PutString(shell, ScreenPos{static_cast<uint8_t>(kKeyCardFirstRow + i), kKeyCardColumn},
                      keyCardLines[i]);
        }
    }
    return GetKey(shell);
}

}  // namespace kestrelon
