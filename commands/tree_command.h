// The Tree command (T): a drive's directories in a centred window, one row each, indented by
// level, with the files and bytes of the directory under the bar; Enter goes to the chosen
// directory, Esc back to the drive that was current before.
#pragma once

#include <string>

namespace kestrelon {

struct CommandContext;

void TreeCommand(CommandContext& shell);
// The window's left and right columns in windowRect, from the current path, treeMaxIndent and
// the widest status of the records.
void SizeTreeWindow(CommandContext& shell);
// The 17 tree rows from treeTop, with the display off.
void DrawTreePage(CommandContext& shell);
// The counts of treeCursor on row 1 and the bar on its row.
void ShowTreeStatus(CommandContext& shell);
void TreeUp(CommandContext& shell);
void TreeDown(CommandContext& shell);
void TreePageUp(CommandContext& shell);
void TreePageDown(CommandContext& shell);
// The record's directory from the drive's root: "\" for the root, "\A\B" below it, built
// from the records above it.
std::string TreeRecordPath(const CommandContext& shell, size_t record);

}  // namespace kestrelon
