// The message line on row 24: error texts, prompts and the status text, centred on the row.
// The status text gives way to the notice of a cut listing, and to the long name of the entry
// under the bar.
#include <algorithm>
#include <string>

#include "data/shell_texts.h"
#include "screen/draw_primitives.h"
#include "screen/screen_context.h"
#include "screen/status_notes.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kMessageRow = 24;
constexpr uint8_t kMessageFirstColumn = 2;
constexpr uint8_t kMessageLastColumn = 77;

}  // namespace

void SetMessageText(ScreenContext& shell, std::string_view text) {
    auto& buffer = shell.draw.messageText;
    text = ZeroTerminated(text).substr(0, std::min(text.size(), buffer.size() - 1));
    std::copy(text.begin(), text.end(), buffer.begin());
    buffer[text.size()] = '\0';
}

void ShowMessageLine(ScreenContext& shell) {
    FillRect(shell, ScreenPos{kMessageRow, kMessageFirstColumn},
             ScreenPos{kMessageRow, kMessageLastColumn}, shell.video.attrWindow);
    std::string_view text(shell.draw.messageText.data(), shell.draw.messageText.size());
    text = ZeroTerminated(text);
    auto column = static_cast<uint8_t>((kScreenColumns - static_cast<int>(text.size())) / 2);
    PutString(shell, ScreenPos{kMessageRow, column}, text, shell.video.attrWindow);
}

void ShowStatusLine(ScreenContext& shell) {
    const StatusNotes& notes = shell.statusNotes;
    // The notice wins over the long name: it is there only until the next key, while the
    // long name comes back as long as the bar stays on its entry.
    if (notes.cutNotice == kFlagSet) {
        SetMessageText(shell, kCutListingNotice);
    } else if (notes.longName[0] != '\0') {
        SetMessageText(shell, std::string_view(notes.longName.data(), notes.longName.size()));
    } else {
        std::string status(kProductName);
        status += kStatusHelpText;
        SetMessageText(shell, status);
    }
    ShowMessageLine(shell);
}

void EndCutNotice(ScreenContext& shell) {
    if (shell.statusNotes.cutNotice == kFlagSet) {
        shell.statusNotes.cutNotice = kFlagClear;
        ShowStatusLine(shell);
    }
}

}  // namespace kestrelon
