// Who may install: a copy on the terminal an installed copy owns refuses; others install.
#include "host/nesting_guard.h"

#include <gtest/gtest.h>

namespace kestrelon {
namespace {

TEST(NestingGuard, RefusesOnlyOnTheOwnedTerminal) {
    struct Row {
        const char* mark;
        const char* terminal;
        Nesting expected;
    };
    const Row rows[] = {
        {nullptr, "/dev/pts/3", Nesting::Install},
        {"", "/dev/pts/3", Nesting::Install},
        {"/dev/pts/3", "/dev/pts/3", Nesting::Refuse},
        {"/dev/pts/3", "/dev/pts/9", Nesting::Install},  // tmux's pane inside the child
        {"/dev/pts/3", nullptr, Nesting::Install},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecideNesting(row.mark, row.terminal), row.expected)
            << (row.mark ? row.mark : "(unset)") << " on " << (row.terminal ? row.terminal : "-");
    }
}

}  // namespace
}  // namespace kestrelon
