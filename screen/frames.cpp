// Double-line window frames with their titles, the divider under a frame's title row, and the
// row marks of windows with a list.
#include <algorithm>

#include "screen/draw_primitives.h"
#include "screen/screen_context.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

enum class BoxChar : uint8_t {
    TopLeft = 0xC9,       // ╔
    Horizontal = 0xCD,    // ═
    TopRight = 0xBB,      // ╗
    Vertical = 0xBA,      // ║
    BottomLeft = 0xC8,    // ╚
    BottomRight = 0xBC,   // ╝
    DividerLeft = 0xC7,   // ╟
    DividerLine = 0xC4,   // ─
    DividerRight = 0xB6,  // ╢
};

constexpr uint8_t Code(BoxChar c) {
    return static_cast<uint8_t>(c);
}

int InnerWidth(const ScreenRect& rect) {
    return std::max(0, rect.bottomRight.column - rect.topLeft.column - 1);
}

// One edge: the left corner, width times the line, the right corner.
void DrawEdge(ScreenContext& shell, uint8_t row, uint8_t left, int width, BoxChar first,
              BoxChar line, BoxChar last) {
    uint8_t attribute = shell.video.attrCurrent;
    uint16_t offset = CellAddress(shell, ScreenPos{row, left});
    WriteCell(shell, offset, Code(first), attribute);
    for (int i = 0; i < width; ++i) {
        offset = static_cast<uint16_t>(offset + 2);
        WriteCell(shell, offset, Code(line), attribute);
    }
    WriteCell(shell, static_cast<uint16_t>(offset + 2), Code(last), attribute);
}

}  // namespace

void DrawFrame(ScreenContext& shell, std::string_view topTitle, std::string_view bottomTitle) {
    const ScreenRect rect = shell.draw.windowRect;
    const uint8_t top = rect.topLeft.row;
    const uint8_t left = rect.topLeft.column;
    const uint8_t bottom = rect.bottomRight.row;
    const uint8_t right = rect.bottomRight.column;
    const int width = InnerWidth(rect);
    const uint8_t attribute = shell.video.attrCurrent;

    DrawEdge(shell, top, left, width, BoxChar::TopLeft, BoxChar::Horizontal, BoxChar::TopRight);
    for (int row = top + 1; row < bottom; ++row) {
        auto r = static_cast<uint8_t>(row);
        WriteCell(shell, CellAddress(shell, ScreenPos{r, left}), Code(BoxChar::Vertical),
                  attribute);
        WriteCell(shell, CellAddress(shell, ScreenPos{r, right}), Code(BoxChar::Vertical),
                  attribute);
    }
    DrawEdge(shell, bottom, left, width, BoxChar::BottomLeft, BoxChar::Horizontal,
             BoxChar::BottomRight);

    if (!shell.video.IsMono()) {
        shell.video.attrCurrent = shell.draw.attrTitle;
    }
    auto titleColumn = static_cast<uint8_t>(left + 2);
    PutString(shell, ScreenPos{top, titleColumn}, topTitle);
    PutString(shell, ScreenPos{bottom, titleColumn}, bottomTitle);
    shell.video.attrCurrent = attribute;
}

void DrawFrameDivider(ScreenContext& shell) {
    const ScreenRect rect = shell.draw.windowRect;
    const int width = InnerWidth(rect);
    DrawEdge(shell, static_cast<uint8_t>(rect.topLeft.row + 2), rect.topLeft.column, width,
             BoxChar::DividerLeft, BoxChar::DividerLine, BoxChar::DividerRight);
    shell.draw.frameInnerWidth = static_cast<uint16_t>(width);
}

void MarkRow(ScreenContext& shell, ScreenPos pos) {
    shell.video.attrCurrent = shell.video.attrNormal;
    PaintAttr(shell, pos, shell.video.attrNormal, shell.draw.frameInnerWidth);
}

void UnmarkRow(ScreenContext& shell, ScreenPos pos) {
    shell.video.attrCurrent = shell.video.attrWindow;
    PaintAttr(shell, pos, shell.video.attrWindow, shell.draw.frameInnerWidth);
}

WindowDraw::WindowDraw(ScreenContext& shell, ScreenRect rect, uint8_t attribute,
                       std::string_view topTitle, std::string_view bottomTitle)
    : batch_(shell) {
    shell.draw.windowRect = rect;
    FillRect(shell, rect.topLeft, rect.bottomRight, attribute);
    shell.video.attrCurrent = attribute;
    DrawFrame(shell, topTitle, bottomTitle);
}

}  // namespace kestrelon
