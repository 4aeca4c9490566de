// The file error report on row 24.
#include "browser/file_error.h"

#include <algorithm>
#include <array>
#include <string>

#include "data/shell_texts.h"
#include "screen/draw_primitives.h"
#include "screen/keyboard_input.h"
#include "screen/screen_context.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr std::array<std::string_view, 4> kFileErrorTexts = {
    "File not found - ",
    "Disk full - ",
    "Cannot create subdir - ",
    "File Creation Error - ",
};

constexpr uint8_t kColourBlankAttr = 0x17;
// The blanking stops one column short of the message line's ends on either side, as the
// status line that the caller draws next covers columns 2 to 77 again.
constexpr ScreenPos kBlankFrom{24, 1};
constexpr ScreenPos kBlankTo{24, 76};

}  // namespace

std::string_view FileErrorText(FileError error) {
    auto code = static_cast<uint8_t>(static_cast<uint16_t>(error) & 0xFF);
    return kFileErrorTexts[std::min<size_t>(code, kFileErrorTexts.size() - 1)];
}

void ReportFileError(ScreenContext& shell, FileError error) {
    std::string text(FileErrorText(error));
    text += kPressAnyKey;
    SetMessageText(shell, text);
    LongTone(shell);
    ShowMessageLine(shell);
    GetKey(shell);
    FillRect(shell, kBlankFrom, kBlankTo,
             shell.video.IsMono() ? kAttrMonoNormal : kColourBlankAttr);
}

}  // namespace kestrelon
