// The Erase command: the marked files after one question, or one file named on the prompt
// line. Only files are erased, never a directory; a typed name takes no wildcards, so one
// Enter can never erase more than the file it names (Purge asks file by file for patterns).
// DOS refuses read-only files; each refusal sounds the long tone and the file stays listed.
#include <array>
#include <string>

#include "browser/file_error.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "commands/copy_target.h"
#include "commands/file_commands.h"
#include "platform/services/dos_file_calls.h"
#include "screen/prompts.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr std::string_view kEraseMarkedQuestion = "ERASE MARKED FILES? (Y/N) ";

enum class Erased : uint8_t { Yes, No };

// One file; a refusal (read-only, a directory, no permission) sounds the long tone.
Erased EraseFile(CommandContext& shell, const std::string& path) {
    DosResult<uint8_t> attributes = DosGetAttributes(shell.services, path);
    if (attributes.ok() && HasAttribute(attributes.value(), FileAttribute::Directory)) {
        LongTone(shell);
        return Erased::No;
    }
    if (!DosDelete(shell.services, path).ok()) {
        LongTone(shell);
        return Erased::No;
    }
    return Erased::Yes;
}

uint16_t EraseMarked(CommandContext& shell) {
    const std::string directory = DirectoryPart(shell.search.searchSpec.data());
    const std::string prefix =
        directory.empty() || directory.ends_with('\\') || directory.ends_with(':')
            ? directory
            : directory + '\\';
    uint16_t erased = 0;
    for (uint16_t i = 0; i < shell.entries.entryCount; ++i) {
        const DirEntry* entry = shell.entries.entryOrder[i];
        if (entry != nullptr && entry->Has(EntryAttribute::Mark) &&
            EraseFile(shell, prefix + FormatEntryName(*entry)) == Erased::Yes) {
            ++erased;
        }
    }
    return erased;
}

uint16_t EraseNamed(CommandContext& shell, const std::string& name) {
    DosResult<uint8_t> attributes = DosGetAttributes(shell.services, name);
    if (TypedWildcards(name) || !attributes.ok()) {
        ReportFileError(shell, FileError::fileNotFound);
        return 0;
    }
    return EraseFile(shell, name) == Erased::Yes ? 1 : 0;
}

}  // namespace

void EraseCommand(CommandContext& shell) {
    uint16_t erased = 0;
    if (shell.entries.markedCount != 0) {
        const uint8_t saved = shell.video.attrCurrent;
        YesNo answer = ConfirmYesNo(shell, kEraseMarkedQuestion, 'N');
        shell.video.attrCurrent = saved;
        if (answer == YesNo::Yes) {
            erased = EraseMarked(shell);
        }
    } else {
        std::array<char, kResponseBufferSize> name{};
        if (AskFileName(shell, "ERASE", name) == PromptAnswer::Accepted) {
            erased = EraseNamed(shell, name.data());
        }
    }
    if (erased > 0) {
        ReadDirectory(shell);  // the marks go with the files
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
