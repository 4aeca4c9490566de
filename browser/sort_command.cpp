// The Sort command on the prompt line: a key dialog ("SORT by"), an order dialog ("SORT in "),
// then a sort in memory, or for NONE a re-read in directory order.
#include <array>
#include <optional>
#include <span>
#include <string>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/sort_settings.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/prompts.h"
#include "screen/text_routines.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr ScreenPos kLabelPos{kPromptRow, kPromptColumn};
constexpr uint8_t kDialogNormal = 0x1E;
constexpr uint8_t kDialogWindow = 0x70;

// One choice of a dialog: its text, column and the letter that takes it at once.
struct DialogChoice {
    std::string_view text;
    uint8_t column;
    char letter;
};

constexpr std::array<DialogChoice, 5> kKeyChoices = {{
    {"FILE NAME", 16, 'F'},
    {"EXTENSION", 30, 'E'},
    {"CREATION DATE", 44, 'C'},
    {"SIZE", 61, 'S'},
    {"NONE", 69, 'N'},
}};

constexpr std::array<DialogChoice, 2> kOrderChoices = {{
    {"ASCENDING ORDER", 16, 'A'},
    {"DESCENDING ORDER", 39, 'D'},
}};

constexpr std::array<std::string_view, 2> kOrderWords = {"ASCENDING", "DESCENDING"};

void WriteLabel(BrowserContext& shell, std::string_view label,
                std::span<const DialogChoice> choices) {
    ClearLineTail(shell, kLabelPos);
    shell.video.attrCurrent = shell.video.attrNormal;
    PutString(shell, kLabelPos, label);
    for (const DialogChoice& choice : choices) {
        PutString(shell, ScreenPos{kPromptRow, choice.column}, choice.text);
    }
}

// The choice's text in the attribute, and the cells one before and one after it.
void PaintChoice(BrowserContext& shell, const DialogChoice& choice, uint8_t attribute) {
    shell.video.attrCurrent = attribute;
    PutString(shell, ScreenPos{kPromptRow, choice.column}, choice.text);
    PaintAttr(shell, ScreenPos{kPromptRow, static_cast<uint8_t>(choice.column - 1)}, attribute,
              static_cast<uint16_t>(choice.text.size() + 2));
}

// The index chosen, or nothing for Esc.
std::optional<size_t> Choose(BrowserContext& shell, std::span<const DialogChoice> choices,
                             size_t start) {
    size_t current = start;
    const size_t count = choices.size();
    for (;;) {
        PaintChoice(shell, choices[current], shell.video.attrWindow);
        const Key key = GetKey(shell);
        PaintChoice(shell, choices[current], shell.video.attrNormal);
        if (HasScan(key, KeyScan::Left) || HasAscii(key, KeyAscii::CtrlH)) {
            current = (current + count - 1) % count;
        } else if (HasScan(key, KeyScan::Right) || HasAscii(key, KeyAscii::CtrlL)) {
            current = (current + 1) % count;
        } else if (HasAscii(key, KeyAscii::Enter)) {
            return current;
        } else if (HasScan(key, KeyScan::Esc)) {
            return std::nullopt;
        } else {
            const auto letter = static_cast<char>(UpperCased(key.Ascii()));
            for (size_t i = 0; i < count; ++i) {
                if (key.Ascii() != 0 && choices[i].letter == letter) {
                    return i;
                }
            }
        }
    }
}

// The dialog's colours on the prompt line, closed before the list is drawn again.
WindowColours DialogColours(const BrowserContext& shell) {
    return WindowColours{kDialogWindow, kDialogNormal, shell.video.attrHighlight, std::nullopt};
}

void Finish(BrowserContext& shell, WindowScope& dialog) {
    dialog.Close();
    DrawCommandBar(shell);
}

}  // namespace

void SortCommand(BrowserContext& shell) {
    SortSettings& sort = shell.sort;
    WindowScope dialog(shell, DialogColours(shell), ListRedraw::None);

    WriteLabel(shell, "SORT by", kKeyChoices);
    const auto key = Choose(shell, kKeyChoices, static_cast<size_t>(sort.sortKeyChoice));
    if (!key) {
        return Finish(shell, dialog);
    }
    const auto keyChoice = static_cast<SortKeyChoice>(*key);
    if (keyChoice == SortKeyChoice::None) {
        ChooseSortKey(sort, SortKeyChoice::None);
        dialog.Close();
        BuildSearchSpec(shell);
        ReadDirectory(shell);
        return Finish(shell, dialog);
    }

    WriteLabel(shell, "SORT in ", kOrderChoices);
    const auto order = Choose(shell, kOrderChoices, static_cast<size_t>(sort.sortOrderChoice));
    if (!order) {
        return Finish(shell, dialog);
    }
    const auto orderChoice = static_cast<SortOrderChoice>(*order);
    sort.sortEnabled = kFlagSet;
    ChooseSortKey(sort, keyChoice);
    ChooseSortOrder(sort, orderChoice);

    ClearLineTail(shell, kLabelPos);
    shell.video.attrCurrent = shell.video.attrNormal;
    std::string message = "SORTing by ";
    message += kKeyChoices[*key].text;
    message += " in ";
    message += kOrderWords[*order];
    message += " order...";
    PutString(shell, kLabelPos, message);
    dialog.Close();
    SortEntries(shell);
    RedrawPage(shell);
    ShowCursorBar(shell);
    Finish(shell, dialog);
}

}  // namespace kestrelon
