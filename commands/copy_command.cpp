// The Copy command: the target prompt of the marked files or the source and target prompt,
// then each file copied safely in turn, with progress on long work.
#include <array>
#include <string>

#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/paths.h"
#include "commands/command_context.h"
#include "commands/command_prompts.h"
#include "commands/copy_file.h"
#include "commands/copy_progress.h"
#include "commands/copy_target.h"
#include "commands/file_commands.h"
#include "screen/draw_primitives.h"
#include "screen/line_editor.h"
#include "screen/prompt_fields.h"
#include "screen/prompts.h"
#include "screen/tones.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr std::string_view kMarkedTargetLabel = "COPY MARKED FILES TO: ";
constexpr ScreenPos kMarkedTargetField{kPromptRow, 26};
constexpr uint8_t kMarkedTargetWidth = 50;

using ReplyBuffer = std::array<char, kPathBufferSize>;

std::span<char> Response(ReplyBuffer& buffer) {
    return std::span<char>(buffer.data(), kResponseBufferSize);
}

PromptAnswer AskMarkedTarget(CommandContext& shell, ReplyBuffer& target) {
    ClearLineTail(shell, ScreenPos{kPromptRow, kPromptColumn});
    shell.video.attrCurrent = LabelAttribute(shell);
    PutString(shell, ScreenPos{kPromptRow, kPromptColumn}, kMarkedTargetLabel);
    target.fill('\0');
    for (;;) {
        shell.video.attrCurrent = kAttrResponse;
        FieldResult result = EditField(shell, Response(target), kMarkedTargetField,
                                       kMarkedTargetWidth, kResponseLength);
        switch (FieldKeyOf(result)) {
            case FieldKey::ShiftTab:
                FillField(shell, Response(target), AppendCurrentPath(shell));
                break;
            case FieldKey::Tab:
                EmptyField(Response(target));
                break;
            case FieldKey::Other:
                return target[0] != '\0' ? PromptAnswer::Accepted : PromptAnswer::Cancelled;
        }
    }
}

// The marked files, in the order the list shows them, by their paths in the listed directory.
SourceFiles MarkedFiles(CommandContext& shell) {
    SourceFiles sources;
    sources.count = SourceCount::Many;
    const std::string directory = DirectoryPart(shell.search.searchSpec.data());
    const std::string prefix =
        directory.empty() || directory.ends_with('\\') || directory.ends_with(':')
            ? directory
            : directory + '\\';
    for (uint16_t i = 0; i < shell.entries.entryCount; ++i) {
        const DirEntry* entry = shell.entries.entryOrder[i];
        if (entry != nullptr && entry->Has(EntryAttribute::Mark) &&
            !entry->Has(EntryAttribute::Directory)) {
            std::string name = FormatEntryName(*entry);
            sources.files.push_back(CopySource{prefix + name, name});
        }
    }
    return sources;
}

// Copies every source in turn; a failure is reported and ends the copy, Esc ends it quietly.
// The number of files copied.
uint16_t CopyAll(CommandContext& shell, const SourceFiles& sources, const CopyTarget& target) {
    const auto total = static_cast<uint16_t>(sources.files.size());
    CopyProgress progress(shell, total);
    uint16_t copied = 0;
    for (const CopySource& source : sources.files) {
        const CopyOutcome outcome = CopyOneFile(shell, source.path, TargetFor(target, source),
                                                progress, static_cast<uint16_t>(copied + 1));
        if (!outcome.ok()) {
            ReportFileError(shell, outcome.error());
            break;
        }
        if (outcome.value() == CopyStatus::Stopped) {
            break;
        }
        ++copied;
    }
    return copied;
}

void Copy(CommandContext& shell, const Result<SourceFiles, FileError>& sources,
          std::string_view typedTarget) {
    if (!sources.ok()) {
        ReportFileError(shell, sources.error());
        return;
    }
    const Result<CopyTarget, FileError> target =
        ResolveCopyTarget(shell, typedTarget, sources.value().count);
    if (!target.ok()) {
        ReportFileError(shell, target.error());
        return;
    }
    if (CopyAll(shell, sources.value(), target.value()) > 0) {
        ReadDirectory(shell);  // the copies show, and the marks are cleared
    }
}

}  // namespace

void CopyCommand(CommandContext& shell) {
    ReplyBuffer source{};
    ReplyBuffer target{};
    if (shell.entries.markedCount != 0) {
        if (AskMarkedTarget(shell, target) == PromptAnswer::Accepted) {
            Copy(shell, MarkedFiles(shell), target.data());
        }
    } else if (AskSourceTarget(shell, "COPY", Response(source), Response(target)) ==
               PromptAnswer::Accepted) {
        Copy(shell, ExpandCopySource(shell, source.data()), target.data());
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
