// Marking entries for the batch commands with '+' and '-'.
#pragma once

namespace kestrelon {

struct BrowserContext;

// Marks a file under the cursor and shows '+'; refuses an empty list or a directory with the
// short high tone.
void MarkEntry(BrowserContext& shell);
// Clears the mark of the entry under the cursor, if it has one.
void UnmarkEntry(BrowserContext& shell);

}  // namespace kestrelon
