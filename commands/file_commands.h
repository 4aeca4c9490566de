// The prompt-line file commands: Copy, Erase, Rename and MakeDir.
#pragma once

namespace kestrelon {

struct CommandContext;

// C: copies the marked files to a typed target, or a typed source (the file under the
// cursor by default, or a pattern) to a target.
void CopyCommand(CommandContext& shell);
// E: erases the marked files after one question, or one named file.
void EraseCommand(CommandContext& shell);
// R: gives a file or directory a new name on the same drive.
void RenameCommand(CommandContext& shell);
// M: makes a directory, asked for as the Dir command asks for a path.
void MakeDirCommand(CommandContext& shell);

}  // namespace kestrelon
