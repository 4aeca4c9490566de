// The Time and Date window: the selection alternates between the time row and the date row;
// a digit starts an entry on the selected row, the moving keys pass to the other row, and Esc
// on a row closes the window. Accepted entries set the DOS clock (an offset the DOS model
// keeps; the host's clock is never touched), the seconds starting again from 0.
#include "resident/time_date_command.h"

#include <string_view>

#include "data/template_tables.h"
#include "platform/services/dos_calls.h"
#include "resident/shell.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/template_editor.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenRect kWindow{{0, 45}, {5, 63}};
constexpr uint8_t kWindowAttr = 0x70;
constexpr uint8_t kNormalAttr = 0x07;
constexpr uint8_t kHighlightAttr = 0x0F;
// The window's colours are the same on either adapter.
constexpr WindowColours kColours{kWindowAttr, kNormalAttr, kHighlightAttr, std::nullopt};

constexpr ScreenPos kTitle{1, 48};
constexpr ScreenPos kTimeLabel{3, 47};
constexpr ScreenPos kDateLabel{4, 47};
constexpr ScreenPos kTimeField{3, 54};
constexpr ScreenPos kDateField{4, 54};
constexpr ScreenPos kTimeBar{3, 46};  // the 17 inner cells of the row
constexpr ScreenPos kDateBar{4, 46};
constexpr uint16_t kInnerWidth = 17;

enum class RowEnd : uint8_t { Next, Close };

ClockTime ReadClockTime(ScreenContext& shell) {
    const DosTime time = DosGetTime(shell.services);
    return ClockTime{time.hour, time.minute};
}

ClockDate ReadClockDate(ScreenContext& shell) {
    const DosDate date = DosGetDate(shell.services);
    return ClockDate{date.year, date.month, date.day};
}

// The text in the attribute of the first cell it covers.
void PutInCellColour(ScreenContext& shell, ScreenPos pos, std::string_view text) {
    const uint16_t offset = CellAddress(shell, pos);
    const uint8_t attribute = shell.machine.memory.Read8(
        FarPtr{shell.video.videoSegment, static_cast<uint16_t>(offset + 1)});
    PutString(shell, pos, text, attribute);
}

std::string_view Text(std::span<const char> entry) {
    return ZeroTerminated(std::string_view(entry.data(), entry.size()));
}

void DrawWindow(Shell& shell) {
    const WindowDraw drawing(shell, kWindow, kWindowAttr);
    PutString(shell, kTitle, "TIME and DATE");
    PutString(shell, kTimeLabel, "Time:");
    PutString(shell, kDateLabel, "Date:");
    DrawFrameDivider(shell);
}

// Enter, Ctrl+J, Ctrl+K, Up and Down pass to the other row.
bool MovesOn(Key key) {
    return HasAscii(key, KeyAscii::Enter) || HasAscii(key, KeyAscii::CtrlJ) ||
           HasAscii(key, KeyAscii::CtrlK) || IsCursorKey(key, KeyScan::Down) ||
           IsCursorKey(key, KeyScan::Up);
}

bool IsDigit(Key key) {
    return key.Ascii() >= '0' && key.Ascii() <= '9';
}

// Waits on a selected row with the cursor on its field; the minute routine keeps both fields
// up to date.
RowEnd WaitOnRow(Shell& shell, TimeDateFields& fields, ScreenPos field,
                 void (*edit)(Shell&, TimeDateFields&)) {
    const WaitRoutine minute = [&fields](ScreenContext& s) {
        DisplayTime(s, fields);
        DisplayDate(s, fields);
    };
    for (;;) {
        SetCursorVisible(shell, CursorVisibility::Shown);
        SetCursorPos(shell, field);
        const Key key = WaitKeyIdle(shell, {}, minute);
        if (MovesOn(key)) {
            return RowEnd::Next;
        }
        if (HasScan(key, KeyScan::Esc)) {
            return RowEnd::Close;
        }
        if (IsDigit(key)) {
            PushBackKey(shell, key);
            edit(shell, fields);
            return RowEnd::Next;
        }
    }
}

}  // namespace

void DisplayTime(ScreenContext& shell, TimeDateFields& fields) {
    fields.shownTime = FormatTime(ReadClockTime(shell));
    PutInCellColour(shell, kTimeField, Text(fields.shownTime));
}

void DisplayDate(ScreenContext& shell, TimeDateFields& fields) {
    fields.dateEntry = FormatDate(ReadClockDate(shell));
    PutInCellColour(shell, kDateField, Text(fields.dateEntry));
}

void EditTime(Shell& shell, TimeDateFields& fields) {
    VideoState& video = shell.video;
    video.attrCurrent = video.attrNormal;
    fields.timeEntry = TimeEntry{};
    kTimeTemplate.copy(fields.timeEntry.data(), kTimeTemplate.size());
    EditTemplateTable(shell, kTimeField, kTimeTemplateTable, kTimeTemplate, fields.timeEntry,
                      [&fields](ScreenContext& s) { DisplayDate(s, fields); }, {});
    fields.time = ParseTime(fields.timeEntry, ReadClockTime(shell));
    // Every parsed value is a valid time, so DOS takes it.
    (void)DosSetTime(shell.services, DosTime{fields.time.enteredHour24, fields.time.enteredMinute});
    PutString(shell, kTimeField, Text(fields.timeEntry));
    PaintAttr(shell, kTimeBar, video.attrWindow, kInnerWidth);
}

void EditDate(Shell& shell, TimeDateFields& fields) {
    VideoState& video = shell.video;
    video.attrCurrent = video.attrNormal;
    // dateEntry still holds the date shown, so positions not typed keep the clock's digits.
    EditTemplateDigits(shell, kDateField, '0', kDateTemplate, fields.dateEntry, {},
                       [&fields](ScreenContext& s) { DisplayTime(s, fields); });
    fields.date = ParseDate(fields.dateEntry, ReadClockDate(shell));
    // Every parsed value is a valid date from 1980 to 2079, so DOS takes it.
    (void)DosSetDate(shell.services, DosDate{fields.date.FullYear(), fields.date.enteredMonth,
                                             fields.date.enteredDay});
    PutString(shell, kDateField, Text(fields.dateEntry));
    PaintAttr(shell, kTimeBar, video.attrNormal, kInnerWidth);
}

void TimeDateCommand(Shell& shell) {
    WindowScope window(shell, kColours, ListRedraw::FirstEntry, OnMonochrome::UseColours);
    DrawWindow(shell);

    TimeDateFields fields;
    for (;;) {
        DisplayTime(shell, fields);
        DisplayDate(shell, fields);
        MarkRow(shell, kTimeBar);
        if (WaitOnRow(shell, fields, kTimeField, EditTime) == RowEnd::Close) {
            break;
        }
        DisplayTime(shell, fields);
        UnmarkRow(shell, kTimeBar);
        MarkRow(shell, kDateBar);
        if (WaitOnRow(shell, fields, kDateField, EditDate) == RowEnd::Close) {
            break;
        }
        UnmarkRow(shell, kDateBar);
    }
    SetCursorVisible(shell, CursorVisibility::Hidden);
    window.Close();
}

}  // namespace kestrelon
