// Why the terminal can no longer be used: the end of its input, a hang-up, or output refused.
// It travels as a value to the end of the run, which reports it and puts the terminal back.
#pragma once

namespace kestrelon {

struct TerminalEnd {
    int error = 0;  // errno, 0 for the end of input
};

}  // namespace kestrelon
