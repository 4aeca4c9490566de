// Strings, fills, attribute runs and scrolling in the text page. Each primitive walks its own
// cells once; cells past the last cell of the page are dropped.
#include "screen/draw_primitives.h"

#include <algorithm>

#include "screen/batch_draw.h"
#include "screen/screen_context.h"

namespace kestrelon {
namespace {

constexpr uint8_t kColourTailAttribute = 0x17;
constexpr uint8_t kLineTailLastColumn = 76;

FarPtr PageCell(const ScreenContext& shell, uint16_t offset) {
    return FarPtr{shell.video.videoSegment, offset};
}

uint16_t Offset(int row, int column) {
    return static_cast<uint16_t>(row * kBytesPerRow + column * 2);
}

}  // namespace

uint16_t CellAddress(ScreenContext& shell, ScreenPos pos) {
    shell.video.videoOffset = Offset(pos.row, pos.column);
    return shell.video.videoOffset;
}

void WriteCell(ScreenContext& shell, uint16_t offset, uint8_t character, uint8_t attribute) {
    if (offset >= kTextScreenBytes) {
        return;
    }
    Memory& memory = shell.machine.memory;
    memory.Write8(PageCell(shell, offset), character);
    memory.Write8(PageCell(shell, static_cast<uint16_t>(offset + 1)), attribute);
    ++shell.draw.cellsWritten;
}

void WriteAttribute(ScreenContext& shell, uint16_t offset, uint8_t attribute) {
    if (offset >= kTextScreenBytes) {
        return;
    }
    shell.machine.memory.Write8(PageCell(shell, static_cast<uint16_t>(offset + 1)), attribute);
    ++shell.draw.cellsWritten;
}

void WriteCharacter(ScreenContext& shell, uint16_t offset, uint8_t character) {
    if (offset >= kTextScreenBytes) {
        return;
    }
    shell.machine.memory.Write8(PageCell(shell, offset), character);
    ++shell.draw.cellsWritten;
}

std::string_view ZeroTerminated(std::string_view text) {
    return text.substr(0, std::min(text.find('\0'), text.size()));
}

void PutString(ScreenContext& shell, ScreenPos pos, std::string_view text) {
    PutString(shell, pos, text, shell.video.attrCurrent);
}

void PutString(ScreenContext& shell, ScreenPos pos, std::string_view text, uint8_t attribute) {
    WaitRetrace(shell);
    text = ZeroTerminated(text);
    uint32_t offset = CellAddress(shell, pos);
    size_t fits = offset < kTextScreenBytes ? (kTextScreenBytes - offset) / 2 : 0;
    for (char c : text.substr(0, std::min(text.size(), fits))) {
        WriteCell(shell, static_cast<uint16_t>(offset), static_cast<uint8_t>(c), attribute);
        offset += 2;
    }
}

void FillRect(ScreenContext& shell, ScreenPos topLeft, ScreenPos bottomRight, uint8_t attribute) {
    uint16_t start = CellAddress(shell, topLeft);
    bool oneRow = topLeft.row == bottomRight.row;
    bool batch = shell.draw.batchDraw == kFlagSet;
    if (oneRow) {
        WaitRetrace(shell);
    } else if (!batch) {
        VideoOff(shell);
    }
    int width = bottomRight.column - topLeft.column + 1;
    int height = bottomRight.row - topLeft.row + 1;
    for (int row = 0; row < height; ++row) {
        uint32_t rowStart = start + static_cast<uint32_t>(row) * kBytesPerRow;
        if (rowStart >= kTextScreenBytes) {
            break;
        }
        int cells = std::min<int>(width, static_cast<int>((kTextScreenBytes - rowStart) / 2));
        for (int cell = 0; cell < cells; ++cell) {
            WriteCell(shell, static_cast<uint16_t>(rowStart + cell * 2), kBlank, attribute);
        }
    }
    if (!batch) {
        VideoOn(shell);
    }
}

void ClearLineTail(ScreenContext& shell, ScreenPos pos) {
    uint8_t attribute = shell.video.IsMono() ? shell.video.attrNormal : kColourTailAttribute;
    if (pos.column > kLineTailLastColumn) {
        return;
    }
    FillRect(shell, pos, ScreenPos{pos.row, kLineTailLastColumn}, attribute);
}

void PaintAttr(ScreenContext& shell, ScreenPos pos, uint8_t attribute, uint16_t count) {
    WaitRetrace(shell);
    uint32_t offset = CellAddress(shell, pos);
    if (offset >= kTextScreenBytes) {
        return;
    }
    uint32_t cells = std::min<uint32_t>(count, (kTextScreenBytes - offset) / 2);
    for (uint32_t cell = 0; cell < cells; ++cell) {
        WriteAttribute(shell, static_cast<uint16_t>(offset + cell * 2), attribute);
    }
}

void ScrollRectUp(ScreenContext& shell, ScreenPos topLeft, ScreenPos bottomRight) {
    const BatchDraw batch(shell);
    Memory& memory = shell.machine.memory;
    int width = bottomRight.column - topLeft.column + 1;
    for (int row = topLeft.row; row < bottomRight.row; ++row) {
        for (int column = topLeft.column; column < topLeft.column + width; ++column) {
            uint16_t to = Offset(row, column);
            uint16_t from = Offset(row + 1, column);
            if (from >= kTextScreenBytes) {
                break;
            }
            WriteCell(shell, to, memory.Read8(PageCell(shell, from)),
                      memory.Read8(PageCell(shell, static_cast<uint16_t>(from + 1))));
        }
    }
    FillRect(shell, ScreenPos{bottomRight.row, topLeft.column}, bottomRight,
             shell.video.attrCurrent);
}

}  // namespace kestrelon
