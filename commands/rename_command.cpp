// The Rename command: the old name (the file under the cursor by default) and the new one on
// the prompt line, then DOS 56h, which never replaces an existing name nor crosses drives.
#include <array>
#include <string>

#include "browser/file_error.h"
#include "browser/list_window.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "commands/copy_target.h"
#include "commands/dos_name_rules.h"
#include "commands/file_commands.h"
#include "platform/result.h"
#include "platform/services/dos_file_calls.h"
#include "screen/prompts.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

// What a refused rename reports: the old name not there, or the new one not possible.
Result<void, FileError> Rename(CommandContext& shell, const std::string& from,
                               const std::string& to) {
    if (TypedWildcards(from) || !DosGetAttributes(shell.services, from).ok()) {
        return FileError::fileNotFound;
    }
    if (!IsValidDosName(LastPathName(to))) {
        return FileError::fileCreationError;
    }
    if (!DosRename(shell.services, from, to).ok()) {
        return FileError::fileCreationError;  // exists, another drive, or not allowed
    }
    return {};
}

}  // namespace

void RenameCommand(CommandContext& shell) {
    std::array<char, kResponseBufferSize> from{};
    std::array<char, kResponseBufferSize> to{};
    if (AskSourceTarget(shell, "RENAME", from, to) == PromptAnswer::Accepted) {
        if (const Result<void, FileError> renamed = Rename(shell, from.data(), to.data());
            !renamed.ok()) {
            ReportFileError(shell, renamed.error());
        } else {
            ReadDirectory(shell);
        }
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
