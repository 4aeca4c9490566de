// The child in a real pseudo-terminal: its size, environment, exit status and hang-up, and
// what /proc tells of its foreground program.
#include "host/pty_child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "host/foreground_process.h"

namespace kestrelon {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

std::unique_ptr<PtyChild> Start(std::vector<std::string> command, TerminalSize size = {},
                                std::vector<std::pair<std::string, std::string>> environment = {},
                                std::string terminalNameVariable = {}) {
    auto spawned = PtyChild::Spawn(ChildOptions{std::move(command), size, std::nullopt,
                                                std::move(environment), terminalNameVariable});
    EXPECT_NE(spawned.child, nullptr) << spawned.error;
    return std::move(spawned.child);
}

// Reads the child's output until it holds `text` (or the patience runs out).
std::string ReadUntil(PtyChild& child, const std::string& text) {
    std::string output;
    const auto deadline = Clock::now() + kPatience;
    while (output.find(text) == std::string::npos && Clock::now() < deadline) {
        pollfd fd{child.MasterFd(), POLLIN, 0};
        if (poll(&fd, 1, 100) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t count = read(child.MasterFd(), buffer, sizeof buffer);
        if (count <= 0) {
            break;  // EIO: the slave side has closed
        }
        output.append(buffer, static_cast<size_t>(count));
    }
    return output;
}

int WaitForExit(PtyChild& child) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
        ReadUntil(child, "\x01never");  // drains, so the child never blocks on output
        if (auto status = child.PollExit()) {
            return *status;
        }
    }
    return -1;
}

// Polls the foreground state until `accept` holds.
template <typename Accept>
ForegroundState AwaitForeground(PtyChild& child, Accept accept) {
    const auto deadline = Clock::now() + kPatience;
    ForegroundState state;
    while (Clock::now() < deadline) {
        state = ReadForegroundState(child.MasterFd(), child.SlaveName(), child.Pid());
        if (accept(state)) {
            break;
        }
        pollfd fd{child.MasterFd(), POLLIN, 0};
        poll(&fd, 1, 20);
    }
    return state;
}

TEST(PtyChild, CommandAfterDashesElseShellElseBinSh) {
    EXPECT_EQ(ChildCommand({"vi", "x"}, "/bin/zsh"), (std::vector<std::string>{"vi", "x"}));
    EXPECT_EQ(ChildCommand({}, "/bin/zsh"), std::vector<std::string>{"/bin/zsh"});
    EXPECT_EQ(ChildCommand({}, ""), std::vector<std::string>{"/bin/sh"});
    EXPECT_EQ(ChildCommand({}, nullptr), std::vector<std::string>{"/bin/sh"});
}

TEST(PtyChild, RunsOnATerminalOfTheGivenSizeWithItsEnvironment) {
    auto child =
        Start({"/bin/sh", "-c", "stty size; echo \"tty=$OWN_TTY.\"; echo \"mark=$KESTRELON_TEST\""},
              TerminalSize{132, 43}, {{"KESTRELON_TEST", "it's set"}}, "OWN_TTY");
    const std::string output = ReadUntil(*child, "mark=it's set");
    EXPECT_NE(output.find("43 132"), std::string::npos) << output;
    EXPECT_NE(output.find("tty=" + child->SlaveName() + "."), std::string::npos) << output;
    EXPECT_NE(output.find("mark=it's set"), std::string::npos) << output;
    EXPECT_EQ(WaitForExit(*child), 0);
}

TEST(PtyChild, ResizeReachesTheChild) {
    auto child = Start({"/bin/sh", "-c",
                        "trap 'stty size' WINCH; echo ready; "
                        "while :; do sleep 0.05; done"});
    ReadUntil(*child, "ready");
    child->Resize(TerminalSize{100, 30});
    const std::string output = ReadUntil(*child, "30 100");
    EXPECT_NE(output.find("30 100"), std::string::npos) << output;
}

TEST(PtyChild, ExitStatusOfCodesAndSignals) {
    struct Row {
        const char* script;
        int expected;
    };
    const Row rows[] = {
        {"exit 0", 0},
        {"exit 7", 7},
        {"kill -TERM $$", 128 + SIGTERM},
    };
    for (const Row& row : rows) {
        auto child = Start({"/bin/sh", "-c", row.script});
        EXPECT_EQ(WaitForExit(*child), row.expected) << row.script;
        EXPECT_EQ(child->ExitStatus(), row.expected) << row.script;
    }
}

TEST(PtyChild, CommandThatCannotRunEndsWith127AndSaysWhy) {
    auto child = Start({"/nonexistent/program"});
    const std::string output = ReadUntil(*child, "program");
    EXPECT_NE(output.find("/nonexistent/program"), std::string::npos) << output;
    EXPECT_EQ(WaitForExit(*child), 127);
}

TEST(PtyChild, HangupEndsAnInteractiveShell) {
    auto child = Start({"/bin/sh", "-i"}, {}, {{"PS1", "$ "}, {"ENV", ""}});
    ReadUntil(*child, "$ ");
    child->Hangup();
    EXPECT_EQ(WaitForExit(*child), 128 + SIGHUP);
}

TEST(ForegroundProcess, ClassifiesSystemCalls) {
    auto terminalIsFd0 = [](int fd) { return fd == 0; };
    auto noTerminal = [](int) { return false; };
    struct Row {
        std::string text;
        bool terminalOpen;
        TerminalWait expected;
    };
    const auto line = [](long number, const char* firstArgument) {
        return std::to_string(number) + " " + firstArgument +
               " 0x7ffd1234 0x1 0x0 0x0 0x0 "
               "0x7ffd0000 0x7f001234\n";
    };
    const Row rows[] = {
        {line(SYS_read, "0x0"), true, TerminalWait::Reads},
        {line(SYS_read, "0x5"), true, TerminalWait::Runs},  // a pipe or a file, not the terminal
        {line(SYS_readv, "0x0"), true, TerminalWait::Reads},
        {line(SYS_ppoll, "0x7ffd0010"), true, TerminalWait::Polls},
        {line(SYS_pselect6, "0x1"), true, TerminalWait::Polls},
        {line(SYS_epoll_pwait, "0x3"), true, TerminalWait::Polls},
        {line(SYS_ppoll, "0x7ffd0010"), false, TerminalWait::Runs},  // polls something else
        {line(SYS_nanosleep, "0x7ffd0010"), true, TerminalWait::Runs},
        {line(SYS_wait4, "0xffffffffffffffff"), true, TerminalWait::Runs},
        {"running\n", true, TerminalWait::Runs},
        {"-1 0x7ffd0000 0x401000\n", true, TerminalWait::Runs},
        {"", true, TerminalWait::Unknown},
        {"garbage", true, TerminalWait::Unknown},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(
            ClassifySyscall(row.text, row.terminalOpen ? std::function<bool(int)>(terminalIsFd0)
                                                       : std::function<bool(int)>(noTerminal)),
            row.expected)
            << row.text;
    }
}

TEST(ForegroundProcess, ShellAtItsPromptThenAProgramThatSleeps) {
    const auto directory = std::filesystem::temp_directory_path();
    auto child =
        Start({"/bin/sh", "-c", "cd " + directory.string() + " && read line && exec sleep 30"});
    ForegroundState state = AwaitForeground(
        *child, [](const ForegroundState& s) { return s.wait == TerminalWait::Reads; });
    // Yama may keep /proc/PID/syscall from us; the rest is still known.
    if (state.wait != TerminalWait::Unknown) {
        EXPECT_EQ(state.wait, TerminalWait::Reads);
    }
    EXPECT_EQ(state.group, child->Pid());
    EXPECT_TRUE(state.isUserShell);
    EXPECT_EQ(state.workingDirectory, std::filesystem::canonical(directory).string());

    ASSERT_EQ(write(child->MasterFd(), "go\r", 3), 3);
    state = AwaitForeground(*child,
                            [](const ForegroundState& s) { return s.wait == TerminalWait::Runs; });
    if (state.wait != TerminalWait::Unknown) {
        EXPECT_EQ(state.wait, TerminalWait::Runs);
    }
}

TEST(ForegroundProcess, ReadingTheTerminalThroughDevTtyCountsAsWaiting) {
    // As less reads its keys.
    auto child = Start({"/bin/sh", "-c", "exec 3</dev/tty; read line <&3"});
    const ForegroundState state = AwaitForeground(
        *child, [](const ForegroundState& s) { return s.wait == TerminalWait::Reads; });
    if (state.wait != TerminalWait::Unknown) {
        EXPECT_EQ(state.wait, TerminalWait::Reads);
    }
}

TEST(ForegroundProcess, ProgramStartedByAnInteractiveShellHasItsOwnGroup) {
    auto child = Start({"/bin/sh", "-i"}, {}, {{"PS1", "$ "}, {"ENV", ""}});
    ReadUntil(*child, "$ ");
    ASSERT_EQ(write(child->MasterFd(), "sleep 30\r", 9), 9);
    const ForegroundState state = AwaitForeground(
        *child, [&](const ForegroundState& s) { return s.group > 0 && s.group != child->Pid(); });
    EXPECT_NE(state.group, child->Pid());
    EXPECT_FALSE(state.isUserShell);
}

}  // namespace
}  // namespace kestrelon
