// The Default Filespec prompt (F4): the filespec that every directory reading appends, that
// Dir appends to a directory answer and that Purge and Find offer.
#include <array>
#include <string>
#include <string_view>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "screen/draw_primitives.h"
#include "screen/line_editor.h"
#include "screen/prompts.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr uint8_t kFieldColumn = 22;
constexpr uint8_t kFieldWidth = 12;
constexpr std::string_view kForbidden = "\"+,/:;<=>[]|\\. ";

// One DOS name pattern: 1 to 8 characters, then optionally a dot and up to 3; wildcards are
// allowed, drive and path characters are not.
bool IsFilespec(std::string_view text) {
    size_t dot = text.find('.');
    std::string_view base = text.substr(0, dot);
    std::string_view extension = dot == std::string_view::npos ? "" : text.substr(dot + 1);
    auto valid = [](std::string_view part) {
        for (char c : part) {
            if (static_cast<unsigned char>(c) < 0x21 || kForbidden.find(c) != kForbidden.npos) {
                return false;
            }
        }
        return true;
    };
    return !base.empty() && base.size() <= 8 && extension.size() <= 3 && valid(base) &&
           valid(extension);
}

}  // namespace

void EditDefaultFilespec(BrowserContext& shell) {
    auto& filespec = shell.search.defaultFilespec;
    std::array<char, kFilespecBufferSize> work = filespec;
    const ScreenPos label{kPromptRow, kPromptColumn};
    ClearLineTail(shell, label);
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, label, "DEFAULT FILESPEC:");

    for (;;) {
        shell.video.attrCurrent = shell.video.attrWindow;
        FieldResult result = EditFieldFromStart(shell, work, ScreenPos{kPromptRow, kFieldColumn},
                                                kFieldWidth, kFieldWidth);
        if (result.length == 0) {
            break;  // cancelled or emptied: the filespec stays as it was
        }
        for (char& c : work) {
            if (c >= 'a' && c <= 'z') {
                c = static_cast<char>(c - 'a' + 'A');
            }
        }
        if (!IsFilespec(work.data())) {
            StandardTone(shell);
            continue;
        }
        if (std::string_view(work.data()) != std::string_view(filespec.data())) {
            filespec = work;
            BuildSearchSpec(shell);
            ReadDirectory(shell);
        }
        break;
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
