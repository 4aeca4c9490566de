// The program's DOS file name, the same in the execute-only and the resident run (the name
// the loader records in the memory block's owner and that the DOS hooks see).
#pragma once

#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kProgramFileName = "KESTRELN.COM";

}  // namespace kestrelon
