// The mark is the device name of the child's pseudo-terminal: names are unique while the
// installed copy holds the terminal open.
#include "host/nesting_guard.h"

#include <stdlib.h>

#include <cstring>

#include "host/system_calls.h"

namespace kestrelon {

Nesting DecideNesting(const char* mark, const char* terminal) {
    if (mark == nullptr || mark[0] == '\0' || terminal == nullptr) {
        return Nesting::Install;
    }
    return std::strcmp(mark, terminal) == 0 ? Nesting::Refuse : Nesting::Install;
}

Nesting CheckNesting() {
    const std::string variable(kOwnedTerminalVariable);
    const host::SysResult<std::string> name = host::TerminalName(STDIN_FILENO);
    return DecideNesting(getenv(variable.c_str()), name.ok() ? name.value().c_str() : nullptr);
}

std::pair<std::string, std::string> OwnedTerminalMark(const std::string& slaveName) {
    return {std::string(kOwnedTerminalVariable), slaveName};
}

}  // namespace kestrelon
