// The paths the shell keeps between commands: the work buffer of the path commands, the Dir
// command's answer and the flag of the System Pathnames window. (The EXIT path and drive belong
// to the run of the main loop.)
#pragma once

#include <array>
#include <cstdint>

#include "browser/entry_table.h"

namespace kestrelon {

struct PathState {
    // Drive and directory being built by Enter and shown by the pathnames window.
    std::array<char, kPathBufferSize> currentPath{};
    // The Dir command's answer, completed with a backslash and the default filespec.
    std::array<char, kPathBufferSize> pathAnswer{};
    uint8_t pathsChanged = 0;  // FFh after an edit of the pathnames window took effect
};

}  // namespace kestrelon
