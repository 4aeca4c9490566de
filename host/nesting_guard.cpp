// The mark is the device name of the child's pseudo-terminal: names are unique while the
// installed copy holds the terminal open.
#include "host/nesting_guard.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

namespace kestrelon {

Nesting DecideNesting(const char* mark, const char* terminal) {
    if (mark == nullptr || mark[0] == '\0' || terminal == nullptr) {
        return Nesting::Install;
    }
    return std::strcmp(mark, terminal) == 0 ? Nesting::Refuse : Nesting::Install;
}

Nesting CheckNesting() {
    const std::string variable(kOwnedTerminalVariable);
    char name[256] = {};
    const char* terminal = ttyname_r(STDIN_FILENO, name, sizeof name) == 0 ? name : nullptr;
    return DecideNesting(getenv(variable.c_str()), terminal);
}

std::pair<std::string, std::string> OwnedTerminalMark(const std::string& slaveName) {
    return {std::string(kOwnedTerminalVariable), slaveName};
}

}  // namespace kestrelon
