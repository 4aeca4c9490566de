// Moving the shell between drives and directories: the path change every path command ends
// with, Enter on a directory entry, the Dir command, the System Pathnames window and the
// default filespec.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kestrelon {

struct BrowserContext;

enum class PathChange : uint8_t { Changed, Failed };

// A path beginning "X:" first makes drive X current; then the whole path becomes the current
// directory of its drive. A drive that is not a letter, or that DOS does not make current,
// fails with nothing changed; a failed directory change leaves the drive selected.
PathChange ChangePath(BrowserContext& shell, std::string_view path);

// The parent of a path that ends with a backslash, with its own trailing backslash:
// C:\A\B\ gives C:\A\ and C:\A\ gives C:\.
std::string ParentPath(std::string_view path);
// What a Dir answer's search lies in: C:\DOS\*.COM gives C:\DOS, A:\*.* gives A:\, \*.* gives
// \, A:*.* gives A:. Empty for an answer with neither drive nor backslash (the current
// directory).
std::string DirectoryPart(std::string_view answer);

// Enter: into the directory under the cursor, or to the parent for the "." entry; the list
// then shows the new directory with the default filespec. A file does nothing.
void EnterEntry(BrowserContext& shell);
// The path prompt of Dir and MakeDir under the label: pathAnswer starts as the directory
// under the cursor with a trailing backslash (the parent's path for the "." entry), empty on
// a file; Tab empties it, Shift+Tab puts in the current path (and the directory under the
// cursor). pathAnswer then holds the typed text, empty when cancelled.
void AskPathAnswer(BrowserContext& shell, std::string_view label);
// D: asks for a directory or a path with a filespec and lists what it names.
void DirCommand(BrowserContext& shell);
// F3: the window that sets the EXIT path and the CURRENT path.
void SystemPathnames(BrowserContext& shell);
// F4: asks for the filespec every directory reading appends.
void EditDefaultFilespec(BrowserContext& shell);

}  // namespace kestrelon
