// The Tree window: rows 0..20, W + 1 columns wide and centred; the status on row 1, the
// divider on row 2 and 17 tree rows below it. The scan runs when the drive changed or no tree
// of it is kept; for the same drive the user is asked whether to scan again.
#include "commands/tree_command.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "commands/tree_scan.h"
#include "platform/services/dos_calls.h"
#include "screen/batch_draw.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/line_editor.h"
#include "screen/text_routines.h"
#include "screen/tones.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kColourWindow = 0x60;  // black on brown
constexpr uint8_t kColourNormal = 0x60;
constexpr uint8_t kColourHighlight = 0x0E;  // yellow on black: the bar
constexpr uint8_t kColourTitle = 0x6F;
constexpr uint8_t kTopRow = 0;
constexpr uint8_t kBottomRow = 20;
constexpr uint8_t kStatusRow = 1;
constexpr uint8_t kFirstTreeRow = 3;
constexpr uint8_t kLastTreeRow = 19;
constexpr int kMinimumWidth = 26;
constexpr int kIndentRoom = 16;
constexpr int kPathRoom = 3;
constexpr int kStatusRoom = 2;
constexpr uint8_t kQuestionOffset = 2;
constexpr uint8_t kAnswerOffset = 17;
constexpr uint8_t kProgressOffset = 14;

enum class BrowseEnd : uint8_t { Enter, Esc };
enum class TreeReady : uint8_t { Shown, Cancelled };

std::string Decimal(uint64_t value) {
    std::array<char, 24> digits{};
    auto end = std::to_chars(digits.begin(), digits.end(), value).ptr;
    return std::string(digits.begin(), end);
}

// The inside of the window between its side edges, whatever windowRect holds now.
struct Inside {
    uint8_t left;
    uint8_t right;
    uint16_t Width() const { return static_cast<uint16_t>(right - left + 1); }
};
Inside InsideOf(const CommandContext& shell, bool shrunk) {
    const ScreenRect& rect = shell.draw.windowRect;
    return shrunk ? Inside{rect.topLeft.column, rect.bottomRight.column}
                  : Inside{static_cast<uint8_t>(rect.topLeft.column + 1),
                           static_cast<uint8_t>(rect.bottomRight.column - 1)};
}

void PaintCursorRow(CommandContext& shell, uint8_t attribute) {
    const Inside inside = InsideOf(shell, true);
    PaintAttr(shell,
              ScreenPos{static_cast<uint8_t>(kFirstTreeRow + shell.tree.cursorRow), inside.left},
              attribute, inside.Width());
}

void DrawWindow(CommandContext& shell, std::string_view bottomTitle) {
    VideoState& video = shell.video;
    shell.draw.windowRect.topLeft.row = kTopRow;
    shell.draw.windowRect.bottomRight.row = kBottomRow;
    SizeTreeWindow(shell);
    const ScreenRect rect = shell.draw.windowRect;
    FillRect(shell, rect.topLeft, rect.bottomRight, video.attrWindow);
    video.attrCurrent = video.attrWindow;
    DrawFrame(shell, GetCurrentPath(shell), bottomTitle);
}

// Y at "Rescan? (Y/N)" scans again; Esc cancels the command; anything else keeps the tree.
enum class Rescan : uint8_t { Yes, No, Cancelled };
Rescan AskRescan(CommandContext& shell) {
    const ScreenRect rect = shell.draw.windowRect;
    const auto row = static_cast<uint8_t>(rect.topLeft.row + 2);
    shell.video.attrCurrent = shell.video.attrWindow;
    PutString(shell, ScreenPos{row, static_cast<uint8_t>(rect.topLeft.column + kQuestionOffset)},
              "Rescan? (Y/N)");
    std::array<char, 2> answer = {'N', '\0'};
    FieldResult result = EditFieldFromStart(
        shell, answer, ScreenPos{row, static_cast<uint8_t>(rect.topLeft.column + kAnswerOffset)}, 1,
        1);
    if (HasScan(result.key, KeyScan::Esc)) {
        return Rescan::Cancelled;
    }
    return UpperCased(answer[0]) == 'Y' ? Rescan::Yes : Rescan::No;
}

// "Scanning..." while the scan runs, with the count of directories so far; each update lets
// the display and the keyboard through, and Esc stops the scan.
ScanEnd Scan(CommandContext& shell, char drive) {
    const ScreenRect rect = shell.draw.windowRect;
    const auto row = static_cast<uint8_t>(rect.topLeft.row + 2);
    const auto column = static_cast<uint8_t>(rect.topLeft.column + kQuestionOffset);
    FillRect(shell, ScreenPos{row, static_cast<uint8_t>(rect.topLeft.column + 1)},
             ScreenPos{row, static_cast<uint8_t>(rect.bottomRight.column - 1)},
             shell.video.attrWindow);
    shell.video.attrCurrent = shell.video.attrWindow;
    PutString(shell, ScreenPos{row, column}, "Scanning...");
    const ScanProgress progress = [&](CommandContext& s, size_t records) {
        s.video.attrCurrent = s.video.attrWindow;
        PutString(s, ScreenPos{row, static_cast<uint8_t>(rect.topLeft.column + kProgressOffset)},
                  Decimal(records));
        WaitRetrace(s);
        std::optional<Key> key = PeekKey(s);
        if (key && HasScan(*key, KeyScan::Esc)) {
            GetKey(s);
            return false;
        }
        return true;
    };
    const ScanEnd end = ScanTree(shell, progress);
    shell.tree.scannedDrive = end == ScanEnd::Stopped ? '\0' : drive;
    if (end == ScanEnd::Full) {
        LongTone(shell);
    }
    return end;
}

// The drive prompt, the scan or the stored tree, and the window drawn for the chosen drive.
TreeReady PrepareTree(CommandContext& shell) {
    const std::string listPath = GetCurrentPath(shell);  // before AskDrive selects another drive
    DrawWindow(shell, "TREE");
    const DriveAnswer answer = AskDrive(shell, shell.tree.driveChoice);
    if (answer.kind == DriveAnswerKind::Cancelled) {
        return TreeReady::Cancelled;
    }
    bool scan = answer.kind == DriveAnswerKind::Changed || shell.tree.scannedDrive != answer.letter;
    if (!scan) {
        const Rescan rescan = AskRescan(shell);
        if (rescan == Rescan::Cancelled) {
            return TreeReady::Cancelled;
        }
        scan = rescan == Rescan::Yes;
    }
    if (scan && Scan(shell, answer.letter) == ScanEnd::Stopped) {
        return TreeReady::Cancelled;
    }
    const ScreenRect before = shell.draw.windowRect;
    SizeTreeWindow(shell);
    if (shell.draw.windowRect != before) {
        // A narrower window leaves nothing of the wider one behind; the list keeps its path.
        const uint16_t slot = shell.list.cursorSlot;
        RedrawPage(shell, listPath);
        SetCursorSlot(shell, slot);
        ShowCursorBar(shell);
    }
    std::string title = "TREE of x:";
    title[8] = shell.prompts.lastDriveLetter;
    DrawWindow(shell, title);
    DrawFrameDivider(shell);
    ScreenRect& rect = shell.draw.windowRect;
    rect = ScreenRect{{kFirstTreeRow, static_cast<uint8_t>(rect.topLeft.column + 1)},
                      {kLastTreeRow, static_cast<uint8_t>(rect.bottomRight.column - 1)}};
    return TreeReady::Shown;
}

BrowseEnd Browse(CommandContext& shell) {
    TreeState& tree = shell.tree;
    tree.treeCursor = 0;
    tree.cursorRow = 0;
    tree.treeTop = 0;
    tree.treeBottom = kTreeRows - 1;
    DrawTreePage(shell);
    for (;;) {
        tree.treeScrolled = kFlagClear;
        ShowTreeStatus(shell);
        const Key key = GetKey(shell);
        PaintCursorRow(shell, shell.video.attrWindow);
        if (IsCursorKey(key, KeyScan::Up) || HasAscii(key, KeyAscii::CtrlK)) {
            TreeUp(shell);
        } else if (IsCursorKey(key, KeyScan::Down) || HasAscii(key, KeyAscii::CtrlJ)) {
            TreeDown(shell);
        } else if (HasScan(key, KeyScan::PgUp)) {
            TreePageUp(shell);
        } else if (HasScan(key, KeyScan::PgDn)) {
            TreePageDown(shell);
        } else if (HasAscii(key, KeyAscii::Enter)) {
            return BrowseEnd::Enter;
        } else if (HasScan(key, KeyScan::Esc)) {
            ShowTreeStatus(shell);
            return BrowseEnd::Esc;
        }
        if (tree.treeScrolled == kFlagSet) {
            DrawTreePage(shell);
        }
    }
}

}  // namespace

std::string TreeRecordPath(const CommandContext& shell, size_t record) {
    const std::vector<TreeRecord>& records = shell.tree.treeRecords;
    std::vector<std::string_view> names;
    int wanted = records[record].indent;
    for (size_t i = record + 1; i-- > 1;) {
        if (records[i].indent == wanted) {
            names.push_back(records[i].name.data());
            wanted -= 2;
            if (wanted <= 0) {
                break;
            }
        }
    }
    std::string path;
    for (auto name = names.rbegin(); name != names.rend(); ++name) {
        path += '\\';
        path += *name;
    }
    return path.empty() ? "\\" : path;
}

void SizeTreeWindow(CommandContext& shell) {
    const int width = std::max({static_cast<int>(GetCurrentPath(shell).size()) + kPathRoom,
                                shell.tree.treeMaxIndent + kIndentRoom, kMinimumWidth,
                                shell.tree.treeStatusWidth + kStatusRoom});
    const int capped = std::min(width, kScreenColumns - 1);
    ScreenRect& rect = shell.draw.windowRect;
    rect.topLeft.column = static_cast<uint8_t>((kScreenColumns - capped) / 2);
    rect.bottomRight.column = static_cast<uint8_t>(rect.topLeft.column + capped);
}

void DrawTreePage(CommandContext& shell) {
    const TreeState& tree = shell.tree;
    const ScreenRect rect = shell.draw.windowRect;
    const BatchDraw batch(shell);
    FillRect(shell, rect.topLeft, rect.bottomRight, shell.video.attrWindow);
    shell.video.attrCurrent = shell.video.attrWindow;
    for (size_t row = 0; row < kTreeRows; ++row) {
        const size_t index = tree.treeTop + row;
        if (index >= tree.treeRecords.size()) {
            break;
        }
        const TreeRecord& record = tree.treeRecords[index];
        const auto column = static_cast<uint8_t>(rect.topLeft.column + record.indent);
        const std::string_view name(record.name.data());
        const int room = rect.bottomRight.column - column + 1;
        if (room > 0) {
            PutString(shell, ScreenPos{static_cast<uint8_t>(kFirstTreeRow + row), column},
                      name.substr(0, static_cast<size_t>(room)));
        }
    }
}

void ShowTreeStatus(CommandContext& shell) {
    const TreeRecord& record = shell.tree.treeRecords[shell.tree.treeCursor];
    const Inside inside = InsideOf(shell, true);
    const uint8_t attribute = shell.video.attrWindow;
    FillRect(shell, ScreenPos{kStatusRow, inside.left}, ScreenPos{kStatusRow, inside.right},
             attribute);
    shell.video.attrCurrent = attribute;
    if (record.kind == TreeRecordKind::TooDeep) {
        PutString(shell, ScreenPos{kStatusRow, inside.left}, kTooDeepText);
    } else {
        PutString(shell, ScreenPos{kStatusRow, inside.left}, Decimal(record.fileCount) + " Files");
        const std::string bytes = Decimal(record.byteTotal) + " Bytes";
        const int column =
            std::max<int>(inside.left, inside.right + 1 - static_cast<int>(bytes.size()));
        PutString(shell, ScreenPos{kStatusRow, static_cast<uint8_t>(column)}, bytes);
    }
    PaintCursorRow(shell, shell.video.attrHighlight);
}

void TreeCommand(CommandContext& shell) {
    WindowScope scope(shell,
                      WindowColours{kColourWindow, kColourNormal, kColourHighlight, kColourTitle},
                      ListRedraw::KeepCursor);
    shell.tree.treeTop = 0;
    shell.tree.treeBottom = kTreeRows - 1;
    const uint8_t remembered = DosCurrentDrive(shell.services);
    if (PrepareTree(shell) == TreeReady::Shown && Browse(shell) == BrowseEnd::Enter) {
        // The chosen directory, or the drive's current one when it cannot be reached.
        ChangePath(shell, TreeRecordPath(shell, shell.tree.treeCursor));
        scope.Close(ListRedraw::None);
        shell.video.attrCurrent = shell.video.attrNormal;
        BuildSearchSpec(shell);
        ReadDirectory(shell);
        return;
    }
    DosSelectDisk(shell.services, remembered);
    scope.Close();
}

}  // namespace kestrelon
