// The Purge command. The window's left edge moves left for a long path; the files found by a
// search on scanDTA are offered on the window's bottom line, each answered line scrolling up.
// A file is deleted by the path the search found it under, never by its bare name in some
// other current directory, and only a deletion DOS carried out is counted.
#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/drive_prompt.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "browser/purge.h"
#include "data/shell_texts.h"
#include "platform/dos/dta_layout.h"
#include "platform/services/dos_calls.h"
#include "platform/services/dos_file_calls.h"
#include "platform/services/shell_data.h"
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

constexpr uint8_t kNormalLeft = 33;
constexpr uint8_t kRight = 73;
constexpr uint8_t kBottom = 15;
constexpr uint8_t kLastInside = 72;
constexpr uint8_t kQuestionRow = 14;
// The path in the top edge keeps one blank before the corner: 37 characters at column 33.
constexpr size_t kTitleRoom = kRight - 3;

// Window bright white on red, normal yellow on blue, highlight bright white on blue, titles
// yellow on red.
constexpr WindowColours kColours{0x4F, 0x1E, 0x1F, 0x4E};

// Read-only, hidden and system files; never directories or the volume label.
constexpr uint16_t kPurgeSearchAttribute =
    FileAttribute::ReadOnly | FileAttribute::Hidden | FileAttribute::System;
constexpr uint8_t kSpecWidth = 12;

enum class Dialogue : uint8_t { Searched, Cancelled };

class PurgeWindow {
  public:
    PurgeWindow(BrowserContext& shell, uint8_t left) : shell_(shell), left_(left) {}

    ScreenPos At(uint8_t row, uint8_t offset) const {
        return ScreenPos{row, static_cast<uint8_t>(left_ + offset)};
    }
    void Put(uint8_t row, uint8_t offset, std::string_view text) {
        shell_.video.attrCurrent = shell_.video.attrWindow;
        PutString(shell_, At(row, offset), text);
    }
    void Frame(std::string_view path, std::string_view bottomTitle) {
        const size_t room = kTitleRoom - left_;
        // A path too long for the edge shows its end, where it differs from its parent.
        std::string_view shown = path.size() > room ? path.substr(path.size() - room) : path;
        shell_.video.attrCurrent = shell_.video.attrWindow;
        DrawFrame(shell_, shown, bottomTitle);
    }
    void BlankInside() {
        FillRect(shell_, At(1, 1), ScreenPos{kQuestionRow, kLastInside}, shell_.video.attrWindow);
    }
    void ScrollUp() {
        shell_.video.attrCurrent = shell_.video.attrWindow;
        ScrollRectUp(shell_, At(1, 1), ScreenPos{kQuestionRow, kLastInside});
    }

  private:
    BrowserContext& shell_;
    uint8_t left_;
};

void DrawWindow(BrowserContext& shell, PurgeWindow& window, uint8_t left, std::string_view path) {
    VideoState& video = shell.video;
    shell.draw.windowRect = ScreenRect{{0, left}, {kBottom, kRight}};
    if (video.IsMono()) {
        shell.draw.attrTitle = video.attrCurrent;
    }
    const BatchDraw batch(shell);
    FillRect(shell, ScreenPos{0, left}, ScreenPos{kBottom, kRight}, video.attrWindow);
    window.Frame(path, "PURGE");
}

// "PURGE Filespec?" with the previous answer, or the default filespec the first time.
Dialogue AskFilespec(BrowserContext& shell, PurgeWindow& window) {
    auto& spec = shell.purge.purgeSpec;
    window.Put(2, 2, "PURGE Filespec?");
    if (spec[0] == '\0') {
        CopyString(shell.search.defaultFilespec.data(), spec);
    }
    shell.video.attrCurrent = shell.video.attrWindow;
    const FieldResult result =
        EditFieldFromStart(shell, spec, window.At(2, 18), kSpecWidth, kPurgeSpecLength);
    return result.length == 0 ? Dialogue::Cancelled : Dialogue::Searched;
}

std::string FoundName(BrowserContext& shell) {
    const FarPtr name = shell.Data(shell_data::kScanDta) + DtaOffset(DtaField::Name);
    return shell.machine.memory.ReadString(name, kDtaNameBytes - 1);
}

// Moves to the directory a spec with a backslash names, and keeps only that directory in the
// spec for the next Purge. Returns what each found name is joined to for its deletion.
std::string EnterSpecDirectory(BrowserContext& shell) {
    auto& spec = shell.purge.purgeSpec;
    const std::string typed = spec.data();
    if (typed.find('\\') == std::string::npos) {
        return SpecPrefix(typed);  // no directory change: the filespec's own prefix still holds
    }
    const std::string directory = DirectoryPart(typed);
    spec.fill('\0');
    directory.copy(spec.data(), spec.size() - 1);
    // After the change a relative prefix would mean another directory: use where DOS is now.
    return ChangePath(shell, directory) == PathChange::Changed ? AppendCurrentPath(shell)
                                                               : SpecPrefix(typed);
}

// One file on the question line; false when Esc ends the offers.
bool OfferFile(BrowserContext& shell, PurgeWindow& window, const std::string& prefix) {
    PurgeState& purge = shell.purge;
    const std::string name = FoundName(shell);
    window.Put(kQuestionRow, 2, name);
    window.Put(kQuestionRow, 15, "Delete? (Y/N) ");
    SetCursorPos(shell, window.At(kQuestionRow, 29));
    SetCursorVisible(shell, CursorVisibility::Shown);
    const Key key = GetKey(shell);
    SetCursorVisible(shell, CursorVisibility::Hidden);
    if (HasScan(key, KeyScan::Esc)) {
        window.Put(kQuestionRow, 29, "No");
        window.ScrollUp();
        return false;
    }
    if (UpperCased(key.Ascii()) == 'Y') {
        window.Put(kQuestionRow, 29, "Yes");
        if (DosDelete(shell.services, prefix + name).ok()) {
            ++purge.purgeCount;
            purge.purgeDeleted = kFlagSet;
        } else {
            LongTone(shell);  // refused (read-only, gone): the line says what happened
            window.Put(kQuestionRow, 29, "No ");
        }
    } else {
        window.Put(kQuestionRow, 29, "No");
    }
    window.ScrollUp();
    return true;
}

void ShowCount(BrowserContext& shell, PurgeWindow& window) {
    std::array<char, kDecimalBufferSize> digits{};
    FormatDecimal(shell.purge.purgeCount, 0, digits);
    window.Put(kQuestionRow, 2, std::string(digits.data()) + " Files PURGEd");
}

}  // namespace

uint8_t PurgeLeftEdge(size_t pathLength) {
    const size_t room = kTitleRoom - kNormalLeft;
    if (pathLength <= room) {
        return kNormalLeft;
    }
    return static_cast<uint8_t>(kNormalLeft - std::min<size_t>(pathLength - room, kNormalLeft));
}

std::string SpecPrefix(std::string_view spec) {
    const size_t cut = spec.rfind('\\');
    if (cut != std::string_view::npos) {
        return std::string(spec.substr(0, cut + 1));
    }
    if (spec.size() >= 2 && spec[1] == ':') {
        return std::string(spec.substr(0, 2));
    }
    return {};
}

void PurgeCommand(BrowserContext& shell) {
    WindowScope scope(shell, kColours, ListRedraw::KeepCursor);
    PurgeState& purge = shell.purge;
    purge.purgeCount = 0;
    purge.purgeDeleted = kFlagClear;
    const uint8_t savedDrive = DosCurrentDrive(shell.services);
    // Where the list is, to come back to whatever the filespec moves.
    const std::string listPath = GetCurrentPath(shell);

    const uint8_t left = PurgeLeftEdge(listPath.size());
    PurgeWindow window(shell, left);
    DrawWindow(shell, window, left, listPath);

    const DriveAnswer drive = AskDrive(shell, purge.driveChoice);
    if (drive.kind != DriveAnswerKind::Cancelled &&
        AskFilespec(shell, window) == Dialogue::Searched) {
        DosSelectDisk(shell.services, static_cast<uint8_t>(drive.letter - 'A'));
        purge.purgeNoneFound = kFlagClear;
        if (!DosFindFirstIn(shell.services, shell.Data(shell_data::kScanDta),
                            purge.purgeSpec.data(), kPurgeSearchAttribute)
                 .ok()) {
            purge.purgeNoneFound = kFlagSet;
        }
        window.BlankInside();
        const std::string shownPath = GetCurrentPath(shell);
        const std::string prefix = EnterSpecDirectory(shell);
        if (purge.purgeNoneFound != kFlagSet) {
            while (OfferFile(shell, window, prefix) && DosFindNext(shell.services).ok()) {
            }
        }
        ShowCount(shell, window);

        ChangePath(shell, listPath);
        DosSelectDisk(shell.services, savedDrive);
        StandardTone(shell);
        window.Frame(shownPath, kPressAnyKey);
        GetKey(shell);
        window.Frame(shownPath, "Reading directory...");
    }

    SetCursorVisible(shell, CursorVisibility::Hidden);
    if (purge.purgeDeleted == kFlagSet) {
        scope.Close(ListRedraw::None);
        ReadDirectory(shell);
        return;
    }
    DosSelectDisk(shell.services, savedDrive);
    scope.Close();
}

}  // namespace kestrelon
