// The System Pathnames window (F3): the EXIT path that DOS is left in when the shell ends, and
// the CURRENT path, which changes directory at once. The highlight alternates between the two
// lines; a key other than a move starts an edit of the highlighted path.
#include <algorithm>
#include <span>
#include <string>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/line_editor.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenRect kWindow{{6, 0}, {14, 79}};
constexpr ScreenRect kInside{{7, 1}, {13, 78}};
constexpr uint8_t kColourWindow = 0x51;     // blue on magenta
constexpr uint8_t kColourHighlight = 0x0D;  // light magenta on black
constexpr uint8_t kColourNormal = 0x0D;

constexpr uint8_t kExitRow = 9;
constexpr uint8_t kCurrentRow = 10;
constexpr uint8_t kPathColumn = 12;
constexpr uint8_t kLineColumn = 1;
constexpr uint16_t kLineWidth = 78;
constexpr uint8_t kFieldWidth = 64;

enum class PathLine : uint8_t { Exit, Current };
enum class LineEnd : uint8_t { Next, Finish };

uint8_t LineRow(PathLine line) {
    return line == PathLine::Exit ? kExitRow : kCurrentRow;
}

void PutPath(BrowserContext& shell, uint8_t row, std::string_view path) {
    std::string shown(path.substr(0, kFieldWidth));
    shown.resize(kFieldWidth, ' ');
    PutString(shell, ScreenPos{row, kPathColumn}, shown);
}

void DrawWindow(BrowserContext& shell) {
    VideoState& video = shell.video;
    const WindowDraw drawing(shell, kWindow, video.attrWindow);
    PutString(shell, ScreenPos{7, 34}, "PATHNAMES");
    PutString(shell, ScreenPos{kExitRow, 2}, "   EXIT:");
    PutString(shell, ScreenPos{kCurrentRow, 2}, "CURRENT:");
    PutString(shell, ScreenPos{12, 2},
              "When you exit Kestrelon, the EXIT path will be restored as the default drive");
    PutString(shell, ScreenPos{13, 2},
              "and directory. The CURRENT path identifies the directory now being displayed.");
    PutString(shell, ScreenPos{kExitRow, kPathColumn}, shell.run.exitPath.data());
    PutString(shell, ScreenPos{kCurrentRow, kPathColumn}, GetCurrentPath(shell));
    DrawFrameDivider(shell);
}

// Enter, Ctrl+J, Ctrl+K, Up and Down pass to the other line without an edit.
bool MovesOn(Key key) {
    uint8_t ascii = key.Ascii();
    return ascii == 0x0D || ascii == 0x0A || ascii == 0x0B || IsCursorKey(key, KeyScan::Up) ||
           IsCursorKey(key, KeyScan::Down);
}

void Store(std::span<char> buffer, std::string_view text) {
    std::fill(buffer.begin(), buffer.end(), '\0');
    text.substr(0, buffer.size() - 1).copy(buffer.data(), buffer.size() - 1);
}

// The highlighted line waits for a key; a key that starts an edit is given to the editor as
// its first key. A non-empty answer takes effect.
LineEnd AskLine(BrowserContext& shell, PathLine line) {
    const uint8_t row = LineRow(line);
    PaintAttr(shell, ScreenPos{row, kLineColumn}, shell.video.attrNormal, kLineWidth);
    SetCursorPos(shell, ScreenPos{row, kPathColumn});
    SetCursorVisible(shell, CursorVisibility::Shown);
    const Key key = GetKey(shell);
    LineEnd end = LineEnd::Next;
    if (HasScan(key, KeyScan::Esc)) {
        end = LineEnd::Finish;
    } else if (!MovesOn(key)) {
        PushBackKey(shell, key);
        auto& work = shell.paths.currentPath;
        Store(work, line == PathLine::Exit ? std::string(shell.run.exitPath.data())
                                           : GetCurrentPath(shell));
        // A kept path longer than the field's 64 characters is edited whole, never cut.
        const auto length = static_cast<uint8_t>(std::string_view(work.data()).size());
        const uint8_t maxLength = std::max(kFieldWidth, length);
        shell.video.attrCurrent = shell.video.attrWindow;
        FieldResult result =
            EditFieldFromStart(shell, std::span<char>(work.data(), maxLength + 1u),
                               ScreenPos{row, kPathColumn}, kFieldWidth, maxLength);
        if (result.length != 0) {
            shell.paths.pathsChanged = kFlagSet;
            if (line == PathLine::Exit) {
                Store(shell.run.exitPath, work.data());
            } else {
                ChangePath(shell, work.data());
                // The line shows where DOS is now, also when the change failed.
                PutPath(shell, row, GetCurrentPath(shell));
            }
        } else {
            // An abandoned edit leaves the path that stands, not the text typed.
            PutPath(shell, row,
                    line == PathLine::Exit ? std::string(shell.run.exitPath.data())
                                           : GetCurrentPath(shell));
        }
        if (HasScan(result.key, KeyScan::Esc)) {
            end = LineEnd::Finish;
        }
    }
    PaintAttr(shell, ScreenPos{row, kLineColumn}, shell.video.attrWindow, kLineWidth);
    return end;
}

}  // namespace

void SystemPathnames(BrowserContext& shell) {
    VideoState& video = shell.video;
    WindowScope window(shell, WindowColours{kColourWindow, kColourNormal, kColourHighlight, {}},
                       ListRedraw::FirstEntry);
    DrawWindow(shell);
    shell.paths.pathsChanged = kFlagClear;

    for (PathLine line = PathLine::Exit; AskLine(shell, line) == LineEnd::Next;
         line = line == PathLine::Exit ? PathLine::Current : PathLine::Exit) {
    }

    if (shell.paths.pathsChanged == kFlagSet) {
        FillRect(shell, kInside.topLeft, kInside.bottomRight, video.attrWindow);
        video.attrCurrent = video.attrWindow;
        PutString(shell, ScreenPos{10, 24}, " Setting System Pathnames... ");
        SetCursorVisible(shell, CursorVisibility::Hidden);
        BuildSearchSpec(shell);
        window.Close(ListRedraw::None);
        ReadDirectory(shell);
    } else {
        SetCursorVisible(shell, CursorVisibility::Hidden);
        window.Close();
    }
}

}  // namespace kestrelon
