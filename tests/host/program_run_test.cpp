// How the end of the program run reads to whoever started kestrelon: an end that DOS forced on
// a fault is a failure, so a shell function or a script never takes it for success.
#include "host/program_run.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrelon {
namespace {

TEST(ProgramRun, AnEndOnAFaultIsAFailure) {
    struct Case {
        ProgramExit exit;
        bool fails;
    };
    const std::vector<Case> cases = {
        {{0, ExitKind::Normal}, false},
        {{0, ExitKind::CriticalError}, true},  // Abort at a critical error
        {{0, ExitKind::ControlBreak}, true},
        {{3, ExitKind::Normal}, true},  // a return code
    };
    for (const Case& c : cases) {
        const std::optional<std::string> fault = FaultOfEnd(c.exit);
        EXPECT_EQ(fault.has_value(), c.fails) << static_cast<int>(c.exit.kind) << " "
                                              << static_cast<int>(c.exit.code);
        if (fault) {
            EXPECT_FALSE(fault->empty());
        }
    }
}

}  // namespace
}  // namespace kestrelon
