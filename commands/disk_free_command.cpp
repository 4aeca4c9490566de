// The Disk free space window: the drive prompt, with DOS's current drive put back whatever is
// chosen, then the chosen drive's figures in their zero fields. The figures come from DOS 7's
// 32-bit call (7303h), computed in 64 bits; on a DOS without it, from 36h. A drive that cannot
// be read has had its critical-error line by then and shows its fields empty.
#include "commands/disk_free_command.h"

#include <array>
#include <optional>
#include <string_view>

#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "platform/services/dos_calls.h"
#include "screen/batch_draw.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenRect kWindow{{0, 38}, {9, 70}};
constexpr uint8_t kColourWindow = 0x28;  // dark grey on green
constexpr ScreenPos kTitlePos{1, 47};
constexpr uint8_t kPromptRowShift = 2;  // AskDrive writes on the window's top row + 1: row 3
constexpr uint8_t kLabelColumn = 40;
constexpr uint8_t kFigureColumn = 61;
constexpr uint8_t kFirstLabelRow = 3;
constexpr ScreenPos kDrivePos{3, kFigureColumn};

constexpr std::array<std::string_view, 6> kLines = {
    "Disk Free Space for:",   "Free Space in Bytes: 00000000", "   Bytes per Sector: 000",
    "Sectors per Cluster: 0", "Total # of Clusters: 000000",   "   Total Disk Space: 00000000",
};

// The fields in the order of the lines after the first: each as wide as its zeros.
constexpr std::array<size_t, 5> kTemplateWidths = {8, 3, 1, 6, 8};

constexpr size_t kScaledDigits = 8;
constexpr std::string_view kScaleSuffixes = "KMGT";
constexpr uint64_t kScaleStep = 1024;

void DrawWindow(CommandContext& shell) {
    VideoState& video = shell.video;
    const WindowDraw drawing(shell, kWindow, video.attrWindow);
    PutString(shell, kTitlePos, "DISK FREE SPACE");
    DrawFrameDivider(shell);
}

// The drive's figures (drive 0 = A); nothing when DOS cannot give them.
std::optional<DiskFigures> FiguresOf(CommandContext& shell, uint8_t drive) {
    DosResult<ExtendedDiskFree> extended = DosGetExtendedFreeSpace(shell.services, drive);
    if (extended.ok()) {
        const ExtendedDiskFree& space = extended.value();
        return DiskFigures{space.FreeBytes(), space.bytesPerSector, space.sectorsPerCluster,
                           space.totalClusters, space.TotalBytes()};
    }
    if (extended.error() != DosError::InvalidFunction) {
        return std::nullopt;
    }
    DosResult<DiskFree> space = DosGetFreeSpace(shell.services, static_cast<uint8_t>(drive + 1));
    if (!space.ok()) {
        return std::nullopt;
    }
    return DiskFigures{space.value().FreeBytes(), space.value().bytesPerSector,
                       space.value().sectorsPerCluster, space.value().totalClusters,
                       space.value().TotalBytes()};
}

void ShowFigures(CommandContext& shell, const std::optional<DiskFigures>& figures) {
    std::array<uint64_t, 5> values{};
    if (figures) {
        values = {figures->freeBytes, figures->bytesPerSector, figures->sectorsPerCluster,
                  figures->totalClusters, figures->totalBytes};
    }
    shell.video.attrCurrent = shell.video.attrWindow;
    for (size_t i = 0; i < values.size(); ++i) {
        // All nine cells, so that no zero of the template stays beside a shorter scaled figure.
        std::string text = figures ? FigureText(values[i], kTemplateWidths[i]) : std::string();
        text.resize(kFigureCells, ' ');
        const auto row = static_cast<uint8_t>(kFirstLabelRow + 1 + i);
        PutString(shell, ScreenPos{row, kFigureColumn}, text);
    }
}

}  // namespace

std::string FigureText(uint64_t value, size_t templateWidth) {
    std::string digits = std::to_string(value);
    if (digits.size() < templateWidth) {
        digits.insert(0, templateWidth - digits.size(), '0');
    }
    if (digits.size() <= kFigureCells) {
        return digits;
    }
    size_t scale = 0;
    do {
        value /= kScaleStep;
        digits = std::to_string(value);
        ++scale;
    } while (digits.size() > kScaledDigits && scale < kScaleSuffixes.size());
    return digits + kScaleSuffixes[scale - 1];
}

void DiskFreeCommand(CommandContext& shell) {
    VideoState& video = shell.video;
    WindowScope window(
        shell, WindowColours{kColourWindow, video.attrNormal, video.attrHighlight, std::nullopt},
        ListRedraw::KeepCursor);
    DrawWindow(shell);

    shell.draw.windowRect.topLeft.row = static_cast<uint8_t>(kWindow.topLeft.row + kPromptRowShift);
    const uint8_t current = DosCurrentDrive(shell.services);
    const DriveAnswer answer = AskDrive(shell, shell.diskFree.driveChoice);
    DosSelectDisk(shell.services, current);
    shell.draw.windowRect = kWindow;
    if (answer.kind == DriveAnswerKind::Cancelled) {
        return;
    }

    {
        const BatchDraw batch(shell);
        video.attrCurrent = video.attrWindow;
        for (size_t i = 0; i < kLines.size(); ++i) {
            PutString(shell, ScreenPos{static_cast<uint8_t>(kFirstLabelRow + i), kLabelColumn},
                      kLines[i]);
        }
    }
    PutString(shell, kDrivePos, std::string_view(&answer.letter, 1));
    ShowFigures(shell, FiguresOf(shell, static_cast<uint8_t>(answer.letter - 'A')));
    GetKey(shell);
}

}  // namespace kestrelon
