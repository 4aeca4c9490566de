// The List page: drawn as a full-screen layout, then, on the monochrome set, repainted in the
// monochrome attributes; the path goes on the top bar last.
#include "commands/list_command.h"

#include <algorithm>
#include <array>
#include <string>

#include "browser/directory_reading.h"
#include "browser/file_error.h"
#include "browser/list_window.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "commands/dos_file_reader.h"
#include "data/shell_texts.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/layout.h"
#include "screen/prompts.h"
#include "screen/window_scope.h"

namespace kestrelon {
namespace {

constexpr uint8_t kColourBar = 0x20;   // black on green
constexpr uint8_t kColourText = 0x0F;  // bright white on black
constexpr uint8_t kColourPromptWindow = 0x70;
constexpr uint8_t kMonoBar = 0x70;
constexpr uint8_t kMonoText = 0x07;
constexpr ScreenRect kTextArea{{1, 0}, {23, 79}};
constexpr uint8_t kBottomRow = 24;
constexpr uint8_t kTitleColumn = 1;
constexpr uint8_t kTitleLastColumn = 46;  // a blank at 47 before the prompt
constexpr uint8_t kPressKeyColumn = 48;
constexpr ScreenPos kPathPos{0, 1};

uint8_t Byte(LayoutByte value) {
    return static_cast<uint8_t>(value);
}

void AddText(std::vector<uint8_t>& layout, uint8_t row, uint8_t column, std::string_view text) {
    if (text.empty()) {
        return;  // a group needs last >= first
    }
    layout.push_back(static_cast<uint8_t>(Byte(LayoutByte::RowSelect) + row));
    layout.push_back(column);
    layout.push_back(static_cast<uint8_t>(column + text.size() - 1));
    layout.insert(layout.end(), text.begin(), text.end());
}

void AddAttribute(std::vector<uint8_t>& layout, uint8_t row, uint8_t attribute) {
    layout.push_back(static_cast<uint8_t>(Byte(LayoutByte::RowSelect) + row));
    layout.push_back(0);
    layout.push_back(kListColumns - 1);
    layout.push_back(attribute);
}

void ShowPage(CommandContext& shell, const ListText& text, std::string_view name) {
    VideoState& video = shell.video;
    const std::vector<uint8_t> layout = BuildListLayout(text, name);
    DrawLayout(shell, layout);
    if (video.IsMono()) {
        PaintAttr(shell, ScreenPos{0, 0}, kMonoBar, kListColumns);
        PaintAttr(shell, ScreenPos{kBottomRow, 0}, kMonoBar, kListColumns);
        PaintAttr(shell, kTextArea.topLeft, kMonoText, kListRows * kListColumns);
    }
    video.attrCurrent = video.attrWindow;
    PutString(shell, kPathPos, GetCurrentPath(shell));
}

}  // namespace

std::vector<uint8_t> BuildListLayout(const ListText& text, std::string_view name) {
    std::vector<uint8_t> layout;
    layout.push_back(Byte(LayoutByte::SectionEnd));  // no runs
    for (size_t row = 0; row < kListRows; ++row) {
        AddText(layout, static_cast<uint8_t>(kTextArea.topLeft.row + row), 0, text.Lines()[row]);
    }
    std::string title = "LISTing ";
    title += name;
    title.resize(std::min<size_t>(title.size(), kTitleLastColumn - kTitleColumn + 1));
    AddText(layout, kBottomRow, kTitleColumn, title);
    AddText(layout, kBottomRow, kPressKeyColumn, kPressAnyKey);
    layout.push_back(Byte(LayoutByte::SectionEnd));
    AddAttribute(layout, 0, kColourBar);
    for (uint8_t row = kTextArea.topLeft.row; row <= kTextArea.bottomRight.row; ++row) {
        AddAttribute(layout, row, kColourText);
    }
    AddAttribute(layout, kBottomRow, kColourBar);
    layout.push_back(Byte(LayoutByte::SectionEnd));
    return layout;
}

void ListCommand(CommandContext& shell) {
    VideoState& video = shell.video;
    WindowScope scope(shell, WindowColours{kColourBar, kColourText, kColourText, std::nullopt},
                      ListRedraw::KeepCursor);
    const bool colour = !video.IsMono();
    shell.draw.windowRect = kTextArea;
    std::array<char, kResponseBufferSize> name{};
    // The status line a cancelled prompt redraws is drawn in attrWindow.
    if (colour) {
        video.attrWindow = kColourPromptWindow;
    }
    const PromptAnswer answer = AskFileName(shell, "LIST", name);
    if (colour) {
        video.attrWindow = kColourBar;
    }
    if (answer == PromptAnswer::Accepted) {
        if (std::optional<DosFileReader> file = DosFileReader::Open(shell, name.data())) {
            ListText text;
            std::array<uint8_t, 0x1000> piece{};  // 4 KiB at a time
            const auto limit =
                static_cast<uint32_t>(std::min<uint64_t>(file->Size(), kListReadLimit));
            bool readable = true;
            for (uint32_t offset = 0; offset < limit;) {
                const auto wanted = std::min<size_t>(piece.size(), limit - offset);
                std::optional<size_t> count =
                    file->ReadAt(offset, std::span<uint8_t>(piece).first(wanted));
                if (!count) {
                    readable = false;
                    break;
                }
                if (*count == 0 || !text.Feed(std::span<const uint8_t>(piece).first(*count))) {
                    break;
                }
                offset += static_cast<uint32_t>(*count);
            }
            if (readable) {
                ShowPage(shell, text, name.data());
                GetKey(shell);
            } else {
                ReportFileError(shell, FileError::fileNotFound);
            }
        } else {
            ReportFileError(shell, FileError::fileNotFound);
        }
    }
    scope.Close();
}

}  // namespace kestrelon
