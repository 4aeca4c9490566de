// The List command (L): the first 23 lines of a text file on a page of their own between a
// top bar with the path and a bottom bar with the name, until any key.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "commands/list_text.h"

namespace kestrelon {

struct CommandContext;

// The page as a screen layout: the lines on rows 1..23, "LISTing " and the name on row 24
// (cut so that it ends at column 46), "Press any key to return to menu" at columns 48..78,
// and the bars' and text's attributes in the colour set.
std::vector<uint8_t> BuildListLayout(const ListText& text, std::string_view name);

void ListCommand(CommandContext& shell);

}  // namespace kestrelon
