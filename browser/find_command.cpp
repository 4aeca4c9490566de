// The Find command: the window over the list, the drive and file prompts, the search of the
// whole drive inside a frame one column wider than the window, and the way back to the list.
// Found files scroll up from the window's last line with their full paths; every 17 lines the
// search waits for a key. The directory being searched shows on the message line until the
// search ends, and Esc, looked for between directories without waiting, stops the search. The
// file field takes a name alone: the drive is the one asked for, the search covers all of it.
#include <algorithm>
#include <string>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/drive_prompt.h"
#include "browser/file_error.h"
#include "browser/find.h"
#include "browser/list_window.h"
#include "data/shell_texts.h"
#include "platform/services/dos_calls.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/line_editor.h"
#include "screen/text_routines.h"
#include "screen/tones.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

// Window yellow on green, normal yellow on blue, highlight bright white on blue, titles black
// on green.
constexpr WindowColours kColours{0x2E, 0x1E, 0x1F, 0x20};

constexpr ScreenRect kWindow{{0, 6}, {20, 74}};
constexpr uint8_t kSpecWidth = 12;
constexpr uint8_t kSpecLength = 12;

// The search frame: sides one column outside the window's, bottom edge on the window's.
constexpr uint8_t kSearchLeft = 5;
constexpr uint8_t kSearchRight = 75;
constexpr uint8_t kSearchBottom = 20;

// Found files: rows 3 to 19 inside the window, each new line on row 19.
constexpr ScreenPos kResultsTopLeft{3, 7};
constexpr ScreenPos kResultsBottomRight{19, 73};
constexpr ScreenPos kResultLine{19, 8};
constexpr size_t kResultWidth = 65;
constexpr int kLinesPerPause = 17;

// Function 29h with no option: leading separators are part of the text, not skipped.
constexpr uint8_t kNameAsTyped = 0x00;

constexpr ScreenPos kProgressLine{24, 2};
constexpr size_t kProgressWidth = 76;

constexpr uint8_t kVertical = 0xBA;
constexpr uint8_t kBottomLeft = 0xC8;
constexpr uint8_t kHorizontal = 0xCD;
constexpr uint8_t kBottomRight = 0xBC;

uint8_t TitleAttribute(const BrowserContext& shell) {
    return shell.video.IsMono() ? shell.video.attrWindow : shell.draw.attrTitle;
}

void DrawWindow(BrowserContext& shell, std::string_view path) {
    VideoState& video = shell.video;
    if (video.IsMono()) {
        shell.draw.attrTitle = video.attrCurrent;
    }
    const WindowDraw drawing(shell, kWindow, video.attrWindow, path, "FIND");
}

// The frame around the search, drawn cell by cell: its top edge would lie above the page.
void DrawSearchFrame(BrowserContext& shell) {
    const uint8_t attribute = shell.video.attrWindow;
    for (uint8_t row = 0; row < kSearchBottom; ++row) {
        WriteCell(shell, CellAddress(shell, ScreenPos{row, kSearchLeft}), kVertical, attribute);
        WriteCell(shell, CellAddress(shell, ScreenPos{row, kSearchRight}), kVertical, attribute);
    }
    WriteCell(shell, CellAddress(shell, ScreenPos{kSearchBottom, kSearchLeft}), kBottomLeft,
              attribute);
    for (uint8_t column = kSearchLeft + 1; column < kSearchRight; ++column) {
        WriteCell(shell, CellAddress(shell, ScreenPos{kSearchBottom, column}), kHorizontal,
                  attribute);
    }
    WriteCell(shell, CellAddress(shell, ScreenPos{kSearchBottom, kSearchRight}), kBottomRight,
              attribute);
    PutString(shell, ScreenPos{kSearchBottom, 7},
              std::string("FINDing ") + shell.find.findSpec.data(), TitleAttribute(shell));
    shell.video.attrCurrent = shell.video.attrWindow;
}

// What the search shows while it runs.
class SearchDisplay {
  public:
    explicit SearchDisplay(BrowserContext& shell) : shell_(shell) {}

    WalkStep Directory(std::string_view directory) {
        if (StopKeyWaiting()) {
            return WalkStep::Stop;
        }
        // A few times a second is enough to see the search move; every directory would cost
        // a retrace wait each.
        const DosTime now = DosGetTime(shell_.services);
        const int quarter = now.second * 4 + now.hundredths / 25;
        if (!shown_ || quarter != lastQuarter_) {
            shown_ = true;
            lastQuarter_ = quarter;
            ShowDirectory(directory);
        }
        return WalkStep::Continue;
    }

    WalkStep File(std::string_view directory, std::string_view name) {
        ++found_;
        std::string path = std::string(directory) + std::string(name);
        if (path.size() > kResultWidth) {
            path.erase(0, path.size() - kResultWidth);
        }
        shell_.video.attrCurrent = shell_.video.attrWindow;
        ScrollRectUp(shell_, kResultsTopLeft, kResultsBottomRight);
        PutString(shell_, kResultLine, path);
        if (++linesSincePause_ < kLinesPerPause) {
            return WalkStep::Continue;
        }
        linesSincePause_ = 0;
        SetCursorPos(shell_, ScreenPos{kResultLine.row,
                                       static_cast<uint8_t>(kResultLine.column + path.size())});
        SetCursorVisible(shell_, CursorVisibility::Shown);
        const Key key = GetKey(shell_);
        SetCursorVisible(shell_, CursorVisibility::Hidden);
        return HasScan(key, KeyScan::Esc) ? WalkStep::Stop : WalkStep::Continue;
    }

    size_t Found() const { return found_; }

  private:
    // Keys typed during the search are taken; only Esc means anything.
    bool StopKeyWaiting() {
        while (PeekKey(shell_)) {
            if (HasScan(GetKey(shell_), KeyScan::Esc)) {
                return true;
            }
        }
        return false;
    }

    void ShowDirectory(std::string_view directory) {
        std::string line(directory.substr(0, kProgressWidth));
        line.resize(kProgressWidth, ' ');
        shell_.video.attrCurrent = shell_.video.attrWindow;
        PutString(shell_, kProgressLine, line);
    }

    BrowserContext& shell_;
    size_t found_ = 0;
    int linesSincePause_ = 0;
    bool shown_ = false;
    int lastQuarter_ = 0;
};

// One name as DOS parses it, with no drive and nothing after it. A drive or a path would
// otherwise be dropped by the parse, and the search would look for something else than the
// frame's title says.
bool IsNameAlone(const ParsedName& parsed, std::string_view spec) {
    return parsed.drive == 0 && parsed.consumed >= spec.size();
}

void RunSearch(BrowserContext& shell, char driveLetter, WindowScope& scope) {
    const std::string_view spec = shell.find.findSpec.data();
    const ParsedName parsed = DosParseName(shell.services, spec, kNameAsTyped);
    if (!IsNameAlone(parsed, spec)) {
        ReportFileError(shell, FileError::fileNotFound);
        scope.ShowListStatusLine();
        return;
    }
    DrawSearchFrame(shell);
    const std::string& pattern = parsed.fcbName;
    SearchDisplay display(shell);
    const DriveSearch search{
        [&](std::string_view directory) { return display.Directory(directory); },
        [&](std::string_view directory, std::string_view name) {
            return display.File(directory, name);
        },
    };
    const SearchEnd end = SearchDrive(shell, driveLetter, pattern, search);
    scope.ShowListStatusLine();
    if (end == SearchEnd::Finished && display.Found() == 0) {
        ReportFileError(shell, FileError::fileNotFound);
        scope.ShowListStatusLine();
    }
}

}  // namespace

void FindCommand(BrowserContext& shell) {
    WindowScope scope(shell, kColours, ListRedraw::KeepCursor);
    const uint8_t savedDrive = DosCurrentDrive(shell.services);
    auto& currentPath = shell.paths.currentPath;
    CopyString(GetCurrentPath(shell).c_str(), currentPath);
    DrawWindow(shell, currentPath.data());

    const DriveAnswer drive = AskDrive(shell, shell.find.driveChoice);
    if (drive.kind != DriveAnswerKind::Cancelled) {
        auto& spec = shell.find.findSpec;
        shell.video.attrCurrent = shell.video.attrWindow;
        PutString(shell, ScreenPos{2, 8}, "FIND what file?");
        if (spec[0] == '\0') {
            CopyString(shell.search.defaultFilespec.data(), spec);
        }
        const FieldResult answer =
            EditFieldFromStart(shell, spec, ScreenPos{2, 24}, kSpecWidth, kSpecLength);
        if (answer.length != 0) {
            RunSearch(shell, drive.letter, scope);
        }
        StandardTone(shell);
        shell.video.attrCurrent = TitleAttribute(shell);
        PutString(shell, ScreenPos{20, 42}, kPressAnyKey);
        GetKey(shell);
    }

    SetCursorVisible(shell, CursorVisibility::Hidden);
    DosSelectDisk(shell.services, savedDrive);
    scope.Close();
}

}  // namespace kestrelon
