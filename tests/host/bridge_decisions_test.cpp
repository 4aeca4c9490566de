// The bridge's rules over made-up states of the child's foreground program.
#include "host/bridge_decisions.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrelon {
namespace {

using std::chrono::milliseconds;

// Each test is a table of inputs and exact results, run through one decision function in a loop.
// The functions take all they need as arguments and return what should be done, so no terminal,
// child process or real waiting is involved. Three of them choose an action from the observed
// state, and the fourth builds the text to be typed into the shell. A failing row is identified by
// the description or input streamed after the check.
TEST(BridgeDecisions, KeyboardServiceIsCalledOnlyWhileTheChildWaitsAndIsQuiet) {
    struct Row {
        const char* what;
        // The values stand in this order: how the child waits, how long it has been quiet, whether
        // the request had to wait for a program, and the time that is held against kGuardSpan.
        ServiceCheck check;
        ServiceDecision expected;
    };
    // A waiting decision carries the time still missing: after 30 ms of quiet, kQuietMoment less
    // 30 ms. Both limits are inclusive, so exactly kQuietMoment or exactly kGuardSpan is enough
    // for a call. The literal times depend on the constants: kQuietMoment must lie above 30 ms and
    // at most at 150 ms, and kGuardSpan above 200 ms.
    const Row rows[] = {
        {"reads, quiet",
         {TerminalWait::Reads, milliseconds(500), false, {}},
         {ServiceAction::Call, {}}},
        {"polls, quiet", {TerminalWait::Polls, kQuietMoment, false, {}}, {ServiceAction::Call, {}}},
        {"unknown counts as waiting when quiet",
         {TerminalWait::Unknown, milliseconds(200), false, {}},
         {ServiceAction::Call, {}}},
        {"runs, however quiet",
         {TerminalWait::Runs, milliseconds(10'000), false, {}},
         {ServiceAction::ChildRuns, kBusyRecheck}},
        {"reads but wrote just now",
         {TerminalWait::Reads, milliseconds(30), false, {}},
         {ServiceAction::AwaitQuiet, kQuietMoment - milliseconds(30)}},
        {"unknown and not quiet",
         {TerminalWait::Unknown, milliseconds(0), false, {}},
         {ServiceAction::AwaitQuiet, kQuietMoment}},
        {"request that waited for a program, guard still running",
         {TerminalWait::Reads, milliseconds(150), true, milliseconds(200)},
         {ServiceAction::AwaitGuard, kGuardSpan - milliseconds(200)}},
        {"request that waited for a program, guard over",
         {TerminalWait::Reads, milliseconds(150), true, kGuardSpan},
         {ServiceAction::Call, {}}},
        // A hotkey pressed at the prompt just after a program ended meets the guard (and its
        // beep) as on DOS.
        {"request raised at the prompt, right after a report",
         {TerminalWait::Reads, milliseconds(150), false, milliseconds(10)},
         {ServiceAction::Call, {}}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecideKeyboardService(row.check), row.expected) << row.what;
    }
}

TEST(BridgeDecisions, ForegroundChangesFollowTheProcessGroups) {
    struct Row {
        // The process groups started so far, outermost first; the last one is the group believed
        // to be in front.
        std::vector<pid_t> levels;
        pid_t foreground;
        ForegroundChange expected;
    };
    // A foreground equal to the last level is no change, one found further down means the last
    // level ended, and an unknown one means a start. In the three-level row two programs are gone
    // but one Ended is reported. Without 300 the levels match the row above it, which gives Ended
    // again, and {100} alone gives None.
    const Row rows[] = {
        {{100}, 100, ForegroundChange::None},
        {{100}, 230, ForegroundChange::Started},
        {{100, 230}, 230, ForegroundChange::None},
        {{100, 230}, 100, ForegroundChange::Ended},
        {{100, 230, 300}, 100, ForegroundChange::Ended},  // one level at a time
        {{100, 230}, 300, ForegroundChange::Started},     // vi's shell escape in a new group
        {{100, 230}, -1, ForegroundChange::None},         // no foreground group for a moment
        {{}, 100, ForegroundChange::None},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecideForegroundChange(row.levels, row.foreground), row.expected)
            << "levels " << row.levels.size() << ", foreground " << row.foreground;
    }
}

TEST(BridgeDecisions, CdIsTypedOnlyIntoTheUserShellAtAnEmptyPrompt) {
    struct Row {
        const char* what;
        // In order: whether the EXIT path changed, whether the user's shell is in the foreground,
        // the state of its prompt, and how it waits.
        DirectoryChangeCheck check;
        DirectoryChange expected;
    };
    // Each LeaveAlone row differs from the first row in a single value, so every condition is
    // shown to be enough by itself to prevent typing.
    const Row rows[] = {
        {"shell at empty prompt",
         {true, true, ShellPrompt::EmptyPrompt, TerminalWait::Reads},
         DirectoryChange::Type},
        {"shell polling (line editor)",
         {true, true, ShellPrompt::EmptyPrompt, TerminalWait::Polls},
         DirectoryChange::Type},
        {"EXIT path unchanged",
         {false, true, ShellPrompt::EmptyPrompt, TerminalWait::Reads},
         DirectoryChange::LeaveAlone},
        {"another program in the foreground",
         {true, false, ShellPrompt::EmptyPrompt, TerminalWait::Reads},
         DirectoryChange::LeaveAlone},
        {"half-typed line",
         {true, true, ShellPrompt::Typed, TerminalWait::Reads},
         DirectoryChange::LeaveAlone},
        {"marks say a command runs",
         {true, true, ShellPrompt::CommandRuns, TerminalWait::Reads},
         DirectoryChange::LeaveAlone},
        {"shell not waiting",
         {true, true, ShellPrompt::EmptyPrompt, TerminalWait::Runs},
         DirectoryChange::LeaveAlone},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DecideDirectoryChange(row.check), row.expected) << row.what;
    }
}

TEST(BridgeDecisions, CdInputQuotesForPosixShells) {
    struct Row {
        const char* directory;
        // nullopt means that nothing may be typed for this directory.
        std::optional<std::string> expected;
    };
    // Inside single quotes a POSIX shell expands nothing, so $HOME, backquotes and * pass through
    // as they are. A quote in the name has to close the string, add an escaped quote and reopen
    // it: it's becomes 'it'\''s'. The carriage return acts as the Enter key. Control characters
    // are refused because a line editor would act on them, while UTF-8 bytes go through unchanged.
    const Row rows[] = {
        {"/home/user", " cd -- '/home/user'\r"},
        {"/tmp/it's here", " cd -- '/tmp/it'\\''s here'\r"},
        {"/tmp/$HOME `x` \"q\" \\ *", " cd -- '/tmp/$HOME `x` \"q\" \\ *'\r"},
        {"/tmp/-rf", " cd -- '/tmp/-rf'\r"},
        {"/tmp/\xc3\xa9t\xc3\xa9", " cd -- '/tmp/\xc3\xa9t\xc3\xa9'\r"},
        {"/tmp/line\nbreak", std::nullopt},
        {"/tmp/tab\there", std::nullopt},
        {"/tmp/\x7f", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DirectoryChangeInput(row.directory), row.expected) << row.directory;
    }
}

}  // namespace
}  // namespace kestrelon
