// The main screen: black border, blue list area, the mixed single and double line frame and
// grid drawn from its row descriptors, the command bar, the status line and the current path.
#include "data/main_frame_rows.h"
#include "data/shell_texts.h"
#include "screen/draw_primitives.h"
#include "screen/screen_context.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kListFirstRow = 4;
constexpr uint8_t kListLastRow = 21;
constexpr uint8_t kListFirstColumn = 2;
constexpr uint8_t kListLastColumn = 77;
constexpr uint8_t kCommandRow = 22;
constexpr uint8_t kCommandColumn = 3;
constexpr ScreenPos kPathPos{1, 4};

void DrawFrameRows(ScreenContext& shell) {
    const uint8_t attribute = shell.video.attrCurrent;
    for (const MainFrameRow& descriptor : kMainFrameRows) {
        for (int row = descriptor.firstRow; row <= descriptor.lastRow; ++row) {
            for (const FrameRun& run : descriptor.runs) {
                uint16_t offset =
                    CellAddress(shell, ScreenPos{static_cast<uint8_t>(row), run.column});
                for (int i = 0; i < run.count; ++i) {
                    WriteCell(shell, static_cast<uint16_t>(offset + i * 2), run.character,
                              attribute);
                }
            }
        }
    }
}

}  // namespace

void DrawMainFrame(ScreenContext& shell, std::string_view path) {
    VideoState& video = shell.video;
    video.attrCurrent = video.IsMono() ? video.attrNormal : kAttrBlack;
    FillRect(shell, ScreenPos{0, 0}, ScreenPos{kScreenRows - 1, kScreenColumns - 1},
             video.attrCurrent);
    if (!video.IsMono()) {
        video.attrCurrent = kAttrFrame;
        for (uint8_t row = kListFirstRow; row <= kListLastRow; ++row) {
            uint16_t offset = CellAddress(shell, ScreenPos{row, kListFirstColumn});
            for (int column = kListFirstColumn; column <= kListLastColumn; ++column) {
                WriteAttribute(shell, offset, kAttrFrame);
                offset = static_cast<uint16_t>(offset + 2);
            }
        }
    }
    DrawFrameRows(shell);
    DrawCommandBar(shell);
    if (!video.IsMono()) {
        video.attrCurrent = kAttrLabel;
    }
    PutString(shell, kPathPos, path);
}

void DrawCommandBar(ScreenContext& shell) {
    ClearLineTail(shell, ScreenPos{kCommandRow, kCommandColumn});
    shell.video.attrCurrent = shell.video.IsMono() ? shell.video.attrNormal : kAttrFrame;
    PutString(shell, ScreenPos{kCommandRow, kCommandColumn}, kCommandBarText);
    ShowStatusLine(shell);
}

}  // namespace kestrelon
