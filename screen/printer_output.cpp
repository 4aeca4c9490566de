// The printer output window. Codes go to the printer through INT 17h. The BIOS reports a
// fault only in its status byte, and INT 24h belongs to faults inside DOS calls, so the
// window puts the fault on the critical-error line itself, in the same words and with the
// same R and I answers as the pop-up's handler, in a pop-up and in an execute-only run alike.
#include "screen/printer_output.h"

#include <array>
#include <charconv>
#include <span>
#include <string>

#include "data/printer_codes.h"
#include "platform/bios/bios_data_area.h"
#include "platform/services/bios_calls.h"
#include "screen/critical_line.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/line_editor.h"
#include "screen/screen_context.h"
#include "screen/tones.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenRect kWindow{{0, 40}, {18, 68}};
constexpr uint8_t kColourWindow = 0x40;  // black on red

constexpr ScreenPos kTitle{1, 47};
constexpr uint8_t kFirstCodeRow = 3;
constexpr uint8_t kCodeColumn = 42;
constexpr uint8_t kLowerDividerTop = 13;  // the frame's top row for the divider on row 15
constexpr uint8_t kDividerColumn = 60;
constexpr uint8_t kDividerTop = 0xC2;     // ┬ on the upper divider
constexpr uint8_t kDividerLine = 0xB3;    // │ between label and code
constexpr uint8_t kDividerBottom = 0xC1;  // ┴ on the lower divider
constexpr uint8_t kUpperDividerRow = 2;
constexpr uint8_t kLowerDividerRow = 15;

constexpr ScreenPos kOutputLabel{16, 42};
constexpr ScreenPos kCodeField{16, 58};
constexpr uint8_t kCodeDigits = 3;
constexpr ScreenPos kActiveLabel{17, 42};
constexpr ScreenPos kActiveDigit{17, 61};
constexpr ScreenPos kOutputBar{16, 41};
constexpr ScreenPos kActiveBar{17, 41};
constexpr uint16_t kLargestCode = 255;

enum class WindowStep : uint8_t { CodeEntry, PrinterChoice, Leave };

void DrawWindow(ScreenContext& shell) {
    VideoState& video = shell.video;
    const WindowDraw drawing(shell, kWindow, video.attrWindow);
    PutString(shell, kTitle, "PRINTER OUTPUT");
    DrawFrameDivider(shell);
    for (size_t i = 0; i < PrinterCode.size(); ++i) {
        PutString(shell, ScreenPos{static_cast<uint8_t>(kFirstCodeRow + i), kCodeColumn},
                  PrinterCode[i]);
    }
    PutString(shell, kOutputLabel, "Printer Output:");
    PutString(shell, kActiveLabel, "Active Printer: LPT1:");
    shell.draw.windowRect.topLeft.row = kLowerDividerTop;
    DrawFrameDivider(shell);
    WriteCharacter(shell, CellAddress(shell, ScreenPos{kUpperDividerRow, kDividerColumn}),
                   kDividerTop);
    for (uint8_t row = kFirstCodeRow; row < kLowerDividerRow; ++row) {
        WriteCharacter(shell, CellAddress(shell, ScreenPos{row, kDividerColumn}), kDividerLine);
    }
    WriteCharacter(shell, CellAddress(shell, ScreenPos{kLowerDividerRow, kDividerColumn}),
                   kDividerBottom);
}

// The fixed text, then the active printer's own number over its digit.
void ShowActivePrinter(ScreenContext& shell, uint8_t printer) {
    shell.video.attrCurrent = shell.video.attrWindow;
    PutString(shell, kActiveLabel, "Active Printer: LPT1:");
    const char digit[] = {static_cast<char>('1' + printer), '\0'};
    PutString(shell, kActiveDigit, digit);
}

// What a failed status byte is called on the critical-error line.
uint8_t CriticalCodeFor(PrinterState state) {
    if (state.Has(PrinterReply::OutOfPaper)) {
        return static_cast<uint8_t>(CriticalCode::OutOfPaper);
    }
    if (state.Has(PrinterReply::TimedOut)) {
        return static_cast<uint8_t>(CriticalCode::NotReady);
    }
    return static_cast<uint8_t>(CriticalCode::WriteFault);
}

uint16_t CodeValue(std::span<const char> buffer, uint8_t length) {
    uint16_t value = 0;
    std::from_chars(buffer.data(), buffer.data() + length, value);
    return value;
}

WindowStep EnterCode(ScreenContext& shell, uint8_t printer) {
    std::array<char, kCodeDigits + 1> code{};
    const FieldResult typed = EditDigits(shell, code, kCodeField, kCodeDigits, kCodeDigits);
    if (HasScan(typed.key, KeyScan::Esc)) {
        return WindowStep::Leave;
    }
    if (typed.length > 0) {
        const uint16_t value = CodeValue(code, typed.length);
        if (value > kLargestCode) {
            LongTone(shell);
        } else {
            PrintByte(shell, printer, static_cast<uint8_t>(value));
        }
    }
    // Enter, Space and Tab stay in the field; Up, Down and Shift+Tab go to the choice.
    return HasAscii(typed.key, KeyAscii::None) ? WindowStep::PrinterChoice : WindowStep::CodeEntry;
}

bool PortListed(ScreenContext& shell, uint8_t printer, uint16_t port) {
    return ReadBios16(shell.machine.memory, BiosField::PrinterPorts,
                      static_cast<uint16_t>(printer * 2)) == port;
}

WindowStep ChoosePrinter(ScreenContext& shell, uint8_t& printer) {
    UnmarkRow(shell, kOutputBar);
    MarkRow(shell, kActiveBar);
    SetCursorPos(shell, kActiveDigit);
    SetCursorVisible(shell, CursorVisibility::Shown);
    const Key key = GetKey(shell);
    UnmarkRow(shell, kActiveBar);
    SetCursorVisible(shell, CursorVisibility::Hidden);
    switch (key.Ascii()) {
        case '1':
            printer = 0;
            break;
        case '2':
            if (PortListed(shell, 1, kLpt2Port)) {
                printer = 1;
            } else {
                LongTone(shell);
            }
            break;
        case '3':
            if (PortListed(shell, 2, kLpt3Port)) {
                printer = 2;
            } else {
                LongTone(shell);
            }
            break;
        default:
            if (HasScan(key, KeyScan::Esc)) {
                return WindowStep::Leave;
            }
            if (!HasAscii(key, KeyAscii::Enter) && !HasAscii(key, KeyAscii::None)) {
                LongTone(shell);
            }
            break;
    }
    return WindowStep::CodeEntry;
}

}  // namespace

PrintOutcome PrintByte(ScreenContext& shell, uint8_t printer, uint8_t byte) {
    for (;;) {
        const PrinterState state = BiosPrintCharacter(shell.machine, printer, byte);
        if (!state.Failed()) {
            return PrintOutcome::Printed;
        }
        const CriticalErrorText error{CriticalCodeFor(state),
                                      "LPT" + std::string(1, static_cast<char>('1' + printer))};
        if (AskCriticalAnswer(shell, error, CriticalChoices::RetryIgnore) !=
            CriticalAction::Retry) {
            return PrintOutcome::Dropped;
        }
    }
}

void PrinterOutput(ScreenContext& shell) {
    VideoState& video = shell.video;
    WindowScope window(
        shell, WindowColours{kColourWindow, video.attrNormal, video.attrHighlight, std::nullopt},
        ListRedraw::KeepCursor);
    DrawWindow(shell);

    uint8_t printer = 0;  // LPT1 when the window opens
    WindowStep step = WindowStep::CodeEntry;
    while (step != WindowStep::Leave) {
        ShowActivePrinter(shell, printer);
        MarkRow(shell, kOutputBar);
        step = EnterCode(shell, printer);
        if (step == WindowStep::PrinterChoice) {
            step = ChoosePrinter(shell, printer);
        }
    }
    window.Close();
}

}  // namespace kestrelon
