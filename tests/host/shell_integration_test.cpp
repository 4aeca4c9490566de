// Prompt marks and directory reports read from a shell's output, with the typing between.
#include "host/shell_integration.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrelon {
namespace {

// One step: output from the shell or input typed to it.
struct Step {
    enum class Kind { Output, Input } kind;
    std::string bytes;
};
Step Out(std::string bytes) {
    return {Step::Kind::Output, std::move(bytes)};
}
Step In(std::string bytes) {
    return {Step::Kind::Input, std::move(bytes)};
}

// Feeds the steps in order to one new ShellIntegration and returns only the state after the last,
// so a wrong state midway shows up only if it lasts to the end.
ShellPrompt PromptAfter(const std::vector<Step>& steps) {
    ShellIntegration shell;
    for (const Step& step : steps) {
        if (step.kind == Step::Kind::Output) {
            shell.Output(step.bytes);
        } else {
            shell.Input(step.bytes);
        }
    }
    return shell.Prompt();
}

TEST(ShellIntegration, PromptStateFromMarksAndTyping) {
    // One mark ends with BEL and the other with ESC backslash, the two ends an OSC sequence may
    // have, so a row that uses both needs both recognised.
    const std::string promptStart = "\x1b]133;A\a";
    const std::string inputStart = "\x1b]133;B\x1b\\";
    struct Row {
        const char* what;
        std::vector<Step> steps;
        ShellPrompt expected;
    };
    // Without marks the state rests on the typing: a line sent with Enter is back at EmptyPrompt
    // once its output has come. With marks, Enter gives CommandRuns, and it takes a new input mark
    // to get back to EmptyPrompt.
    const Row rows[] = {
        {"no marks, nothing typed", {Out("$ ")}, ShellPrompt::EmptyPrompt},
        {"no marks, a half-typed line", {Out("$ "), In("ec")}, ShellPrompt::Typed},
        {"no marks, after Enter",
         {Out("$ "), In("echo hi\r"), Out("hi\r\n$ ")},
         ShellPrompt::EmptyPrompt},
        {"marks: at the input", {Out(promptStart + "$ " + inputStart)}, ShellPrompt::EmptyPrompt},
        {"marks: typed", {Out(promptStart + "$ " + inputStart), In("ls")}, ShellPrompt::Typed},
        {"marks: Enter starts a command",
         {Out(promptStart + "$ " + inputStart), In("sleep 5\r")},
         ShellPrompt::CommandRuns},
        {"marks: command output started",
         {Out(inputStart), In("x"), Out("\x1b]133;C\a")},
         ShellPrompt::CommandRuns},
        {"marks: next prompt after the command",
         {Out(inputStart), In("ls\r"), Out("\x1b]133;C\aa b\r\n\x1b]133;D;0\a" + promptStart),
          Out("$ " + inputStart)},
         ShellPrompt::EmptyPrompt},
        {"a mark split between writes",
         {Out("\x1b]133;C\a"), Out("\x1b]13"), Out("3;B"), Out("\a$ ")},
         ShellPrompt::EmptyPrompt},
        {"a cancelled sequence is no mark",
         {Out("\x1b]133;C\a\x1b]133;B\x18")},
         ShellPrompt::CommandRuns},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PromptAfter(row.steps), row.expected) << row.what;
    }
}

TEST(ShellIntegration, DirectoryReports) {
    ShellIntegration shell;
    // Before the first report the optional is empty, which differs from a reported empty path.
    EXPECT_FALSE(shell.ReportedDirectory());
    shell.Output("\x1b]7;file://host/tmp/a%20b\a");
    EXPECT_EQ(shell.ReportedDirectory(), "/tmp/a b");
    // The closing ESC backslash is cut between two writes, so the parser has to carry its state
    // from one Output call to the next.
    shell.Output("\x1b]7;file://host/srv\x1b");
    shell.Output("\\");
    EXPECT_EQ(shell.ReportedDirectory(), "/srv");
    shell.Output("\x1b]7;http://host/else\a");  // not a file URL: the last report stays
    EXPECT_EQ(shell.ReportedDirectory(), "/srv");
    // Directory reports are OSC 7, not OSC 133, and on their own they leave HasMarks false.
    EXPECT_FALSE(shell.HasMarks());
}

TEST(ShellIntegration, DirectoryOfReport) {
    struct Row {
        const char* report;
        std::optional<std::string> expected;
    };
    // The host is dropped and %27 becomes a quote. Escapes without two hex digits stay as written,
    // here %zz and the cut-off %4. A URL with no path, or text with no file scheme, gives nullopt.
    const Row rows[] = {
        {"file:///home/u", "/home/u"},
        {"file://box/home/%27q%27", "/home/'q'"},
        {"file://box/bad%zz%4", "/bad%zz%4"},
        {"file://box", std::nullopt},
        {"/home/u", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DirectoryOfReport(row.report), row.expected) << row.report;
    }
}

}  // namespace
}  // namespace kestrelon
