// The View window: rows 0..18, columns 2..77, the header bar on row 1 and 16 data rows. The
// file stays open while the window is up; each page is read again when it is shown.
#include "commands/view_command.h"

#include <algorithm>
#include <string>

#include "browser/directory_reading.h"
#include "browser/file_error.h"
#include "browser/list_window.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "commands/dos_file_reader.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/prompts.h"
#include "screen/tones.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenRect kWindow{{0, 2}, {18, 77}};
constexpr ScreenRect kInside{{1, 3}, {17, 76}};
constexpr uint8_t kColourWindow = 0x60;  // black on brown: header bar and offsets
constexpr uint8_t kColourNormal = 0x07;
constexpr uint8_t kColourHighlight = 0x07;
constexpr uint8_t kColourFrame = 0x06;
constexpr uint8_t kTitleAttr = 0x0F;

constexpr ScreenPos kHeaderText{1, 11};
constexpr ScreenPos kHeaderBar{1, 4};
constexpr uint16_t kHeaderBarCells = 72;
constexpr std::string_view kHeader = "0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F         ASCII";
constexpr uint8_t kFirstDataRow = 2;
constexpr uint8_t kDataColumn = 4;
constexpr uint8_t kWideLabelColumn = 3;
constexpr uint8_t kSeparatorAfter = 8;

enum class ViewEnd : uint8_t { Esc, ReadFailed };

uint8_t HexDigit(uint8_t nibble) {
    return static_cast<uint8_t>(nibble < 10 ? '0' + nibble : 'A' + nibble - 10);
}

void PutBlanks(CommandContext& shell, uint16_t& offset, int count, uint8_t attribute) {
    for (int i = 0; i < count; ++i) {
        WriteCell(shell, offset, kBlank, attribute);
        offset = static_cast<uint16_t>(offset + 2);
    }
}

void OpenWindow(CommandContext& shell, std::string_view name) {
    VideoState& video = shell.video;
    DrawState& draw = shell.draw;
    draw.windowRect = kWindow;
    FillRect(shell, kWindow.topLeft, kWindow.bottomRight, video.attrNormal);
    std::string title = "VIEWing ";
    title += name;
    video.attrCurrent = video.IsMono() ? video.attrNormal : kColourFrame;
    DrawFrame(shell, GetCurrentPath(shell), title);
    draw.windowRect = kInside;
    video.attrCurrent = video.attrNormal;
    PutString(shell, kHeaderText, kHeader);
    PaintAttr(shell, kHeaderBar, video.attrWindow, kHeaderBarCells);
}

// Reads the page's bytes; false when DOS fails the read.
bool ReadPage(DosFileReader& file, ViewPage& page) {
    page.count = 0;
    const uint64_t start = uint64_t{page.viewPage} * kViewPageBytes;
    if (start >= file.Size()) {
        return true;
    }
    const auto wanted =
        static_cast<size_t>(std::min<uint64_t>(kViewPageBytes, file.Size() - start));
    std::optional<size_t> count =
        file.ReadAt(static_cast<uint32_t>(start), std::span<uint8_t>(page.bytes).first(wanted));
    if (!count) {
        return false;
    }
    page.count = *count;
    return true;
}

ViewEnd Browse(CommandContext& shell, DosFileReader& file) {
    ViewPage page;
    page.label = OffsetLabelFor(file.Size());
    const uint32_t lastPage = LastViewPage(file.Size());
    for (;;) {
        if (!ReadPage(file, page)) {
            return ViewEnd::ReadFailed;
        }
        DrawHexPage(shell, page);
        for (;;) {
            const Key key = GetKey(shell);
            if (HasScan(key, KeyScan::PgDn)) {
                if (page.viewPage >= lastPage) {
                    StandardTone(shell);
                } else {
                    ++page.viewPage;
                }
                break;
            }
            if (HasScan(key, KeyScan::PgUp)) {
                if (page.viewPage == 0) {
                    StandardTone(shell);
                } else {
                    --page.viewPage;
                }
                break;
            }
            if (HasScan(key, KeyScan::Esc)) {
                return ViewEnd::Esc;
            }
        }
    }
}

}  // namespace

uint32_t LastViewPage(uint64_t size) {
    constexpr uint64_t kReachable = uint64_t{1} << 32;
    return size == 0 ? 0 : static_cast<uint32_t>((std::min(size, kReachable) - 1) / kViewPageBytes);
}

OffsetLabel OffsetLabelFor(uint64_t size) {
    return size < 0x10000 ? OffsetLabel::FourDigits : OffsetLabel::EightDigits;
}

void PutHexByte(CommandContext& shell, uint16_t& offset, uint8_t value, uint8_t attribute) {
    WriteCell(shell, offset, HexDigit(static_cast<uint8_t>(value >> 4)), attribute);
    WriteCell(shell, static_cast<uint16_t>(offset + 2), HexDigit(value & 0x0F), attribute);
    offset = static_cast<uint16_t>(offset + 4);
}

void DrawHexRow(CommandContext& shell, ScreenPos pos, std::span<const uint8_t> bytes,
                uint32_t offset, OffsetLabel label) {
    const uint8_t window = shell.video.attrWindow;
    const uint8_t normal = shell.video.attrNormal;
    const bool empty = bytes.empty();
    uint16_t cell = CellAddress(shell, pos);
    if (label == OffsetLabel::FourDigits) {
        if (empty) {
            PutBlanks(shell, cell, 6, window);  // no label on a row wholly past the end
        } else {
            PutBlanks(shell, cell, 1, window);
            PutHexByte(shell, cell, static_cast<uint8_t>(offset >> 8), window);
            PutHexByte(shell, cell, static_cast<uint8_t>(offset), window);
            PutBlanks(shell, cell, 1, window);
        }
        PutBlanks(shell, cell, 1, normal);
    } else {
        cell = CellAddress(shell, ScreenPos{pos.row, kWideLabelColumn});
        if (empty) {
            PutBlanks(shell, cell, 8, window);
        } else {
            for (int shift = 24; shift >= 0; shift -= 8) {
                PutHexByte(shell, cell, static_cast<uint8_t>(offset >> shift), window);
            }
        }
    }
    for (size_t k = 0; k < kViewRowBytes; ++k) {
        if (k < bytes.size()) {
            PutHexByte(shell, cell, bytes[k], normal);
        } else {
            PutBlanks(shell, cell, 2, normal);
        }
        const bool separator = k + 1 == kSeparatorAfter && !empty;
        WriteCell(shell, cell, separator ? '-' : kBlank, normal);
        cell = static_cast<uint16_t>(cell + 2);
    }
    PutBlanks(shell, cell, 1, normal);
    for (size_t k = 0; k < kViewRowBytes; ++k) {
        WriteCell(shell, cell, k < bytes.size() ? bytes[k] : kBlank, normal);
        cell = static_cast<uint16_t>(cell + 2);
    }
}

void DrawHexPage(CommandContext& shell, const ViewPage& page) {
    VideoOff(shell);
    const std::span<const uint8_t> bytes = std::span<const uint8_t>(page.bytes).first(page.count);
    for (size_t row = 0; row < kViewRows; ++row) {
        const size_t first = std::min(row * kViewRowBytes, bytes.size());
        const size_t count = std::min(kViewRowBytes, bytes.size() - first);
        const uint32_t offset = page.viewPage * static_cast<uint32_t>(kViewPageBytes) +
                                static_cast<uint32_t>(row * kViewRowBytes);
        DrawHexRow(shell, ScreenPos{static_cast<uint8_t>(kFirstDataRow + row), kDataColumn},
                   bytes.subspan(first, count), offset, page.label);
    }
    VideoOn(shell);
}

void ViewCommand(CommandContext& shell) {
    WindowScope scope(shell,
                      WindowColours{kColourWindow, kColourNormal, kColourHighlight, kTitleAttr},
                      ListRedraw::KeepCursor);
    std::array<char, kResponseBufferSize> name{};
    if (AskFileName(shell, "VIEW", name) == PromptAnswer::Accepted) {
        if (std::optional<DosFileReader> file = DosFileReader::Open(shell, name.data())) {
            OpenWindow(shell, name.data());
            if (Browse(shell, *file) == ViewEnd::ReadFailed) {
                ReportFileError(shell, FileError::fileNotFound);
            }
        } else {
            ReportFileError(shell, FileError::fileNotFound);
        }
    }
    scope.Close();
    DrawCommandBar(shell);
}

}  // namespace kestrelon
