// The MakeDir command: a path asked for as the Dir command asks, and the directory made from
// the text as typed (one trailing backslash dropped). The Dir prompt's completion would append
// the default filespec, which is no directory name: SUB\ must make SUB, never "*.*".
#include <string>

#include "browser/file_error.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "commands/command_context.h"
#include "commands/dos_name_rules.h"
#include "commands/file_commands.h"
#include "platform/services/dos_calls.h"
#include "screen/windows.h"

namespace kestrelon {

void MakeDirCommand(CommandContext& shell) {
    AskPathAnswer(shell, "MAKEDIR");
    std::string typed = shell.paths.pathAnswer.data();
    if (!typed.empty()) {
        if (typed.ends_with('\\')) {
            typed.pop_back();
        }
        if (!IsValidDosName(LastPathName(typed)) || !DosMakeDirectory(shell.services, typed).ok()) {
            ReportFileError(shell, FileError::cannotCreateSubdir);
        } else {
            ReadDirectory(shell);
        }
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
