// The child in a real pseudo-terminal: its size, environment, exit status and hang-up, and
// what /proc tells of its foreground program.
#include "host/pty_child.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/bridge_decisions.h"
#include "host/descriptor_limit.h"
#include "host/foreground_process.h"

namespace kestrelon {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(10);

std::unique_ptr<PtyChild> Start(std::vector<std::string> command, TerminalSize size = {},
                                std::vector<std::pair<std::string, std::string>> environment = {},
                                std::string terminalNameVariable = {},
                                std::optional<rlimit> descriptorLimit = std::nullopt) {
    auto spawned =
        PtyChild::Spawn(ChildOptions{std::move(command), size, std::nullopt, std::move(environment),
                                     terminalNameVariable, descriptorLimit});
    EXPECT_TRUE(spawned.ok()) << spawned.error();
    return spawned.ok() ? std::move(spawned).value() : nullptr;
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

bool WaitsForTerminal(const ForegroundState& state) {
    return state.wait == TerminalWait::Reads || state.wait == TerminalWait::Polls;
}

// Whether /proc shows us the system call of a process (Yama may keep it from us).
bool SyscallReadable(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    std::string line;
    return static_cast<bool>(std::getline(file, line));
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

// The run raises its own limit of open descriptors; the child gets the one the user had.
TEST(PtyChild, TheChildGetsTheDescriptorLimitThatTheRunRaised) {
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &before), 0);
    if (before.rlim_max != RLIM_INFINITY && before.rlim_max <= 256) {
        GTEST_SKIP() << "the hard limit leaves nothing to raise";
    }
    rlimit user = before;
    user.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &user), 0);
    {
        const RaisedDescriptorLimit raised;
        ASSERT_TRUE(raised.Original().has_value());
        rlimit now{};
        getrlimit(RLIMIT_NOFILE, &now);
        EXPECT_GT(now.rlim_cur, 256u);
        auto child =
            Start({"/bin/sh", "-c", "echo \"limit=$(ulimit -n).\""}, {}, {}, {}, raised.Original());
        const std::string output = ReadUntil(*child, "limit=256.");
        EXPECT_NE(output.find("limit=256."), std::string::npos) << output;
        EXPECT_EQ(WaitForExit(*child), 0);
    }
    rlimit after{};
    getrlimit(RLIMIT_NOFILE, &after);
    EXPECT_EQ(after.rlim_cur, 256u) << "put back at the end of the run";
    setrlimit(RLIMIT_NOFILE, &before);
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

TEST(ForegroundProcess, ParsesTheGroupAndTheZombieStateOfStat) {
    struct Row {
        std::string text;
        std::optional<ProcessStat> expected;
    };
    const Row rows[] = {
        {"4242 (less) S 4200 4242 4200 34817 4242 4194560 120", ProcessStat{4242, false}},
        {"4243 (ls) Z 4200 4242 4200 0 -1 4227148", ProcessStat{4242, true}},
        // A name with blanks and parentheses of its own.
        {"77 (a) b (c)) R 1 70 70 0 -1", ProcessStat{70, false}},
        {"77 (no end S 1 70", std::nullopt},
        {"77 (x) S 1", std::nullopt},
        {"77 (x) S 1 seventy", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ParseProcessStat(row.text), row.expected) << row.text;
    }
}

TEST(ForegroundProcess, OneProcessWaitingForTheTerminalMakesTheGroupWait) {
    using W = TerminalWait;
    struct Row {
        std::vector<TerminalWait> members;
        TerminalWait expected;
    };
    const Row rows[] = {
        {{W::Runs, W::Polls}, W::Polls},  // man waits for its pager
        {{W::Runs, W::Runs, W::Reads}, W::Reads},
        {{W::Unknown, W::Reads}, W::Reads},
        {{W::Runs, W::Runs}, W::Runs},
        {{W::Runs, W::Unknown}, W::Unknown},  // the one /proc cannot tell of may be the reader
        {{}, W::Runs},                        // every process has ended
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GroupWait(row.members), row.expected) << row.members.size();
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

// The program that reads the keys is not the group's first process: man and git wait for their
// pager, and the first process of a pipeline writes into a pipe the pager reads slowly.
TEST(ForegroundProcess, AProcessAfterTheGroupsFirstWaitsForTheTerminal) {
    const auto directory = std::filesystem::canonical(std::filesystem::temp_directory_path());
    const std::string commands[] = {
        "sh -c 'read line'; :",
        "yes | sh -c 'read line </dev/tty'",
        "ls -la /usr/bin | less",
    };
    for (const std::string& command : commands) {
        auto child = Start({"/bin/sh", "-c", "cd " + directory.string() + " && " + command},
                           TerminalSize{80, 25}, {{"TERM", "xterm"}, {"LESS", ""}});
        const ForegroundState state = AwaitForeground(*child, WaitsForTerminal);
        EXPECT_EQ(state.group, child->Pid()) << command;
        EXPECT_EQ(state.workingDirectory, directory.string()) << command;
        if (!SyscallReadable(child->Pid())) {
            continue;
        }
        EXPECT_TRUE(WaitsForTerminal(state)) << command;
        EXPECT_NE(state.reader, child->Pid()) << command;
        // Found again from the reader alone.
        const ForegroundState again = ReadForegroundState(child->MasterFd(), child->SlaveName(),
                                                          child->Pid(), state.reader);
        EXPECT_EQ(again.reader, state.reader) << command;
        EXPECT_EQ(again.wait, state.wait) << command;
    }
}

TEST(ForegroundProcess, APipelineWhereNoProcessReadsTheTerminalRuns) {
    auto child = Start({"/bin/sh", "-c", "yes | (echo started; exec sleep 30)"});
    ReadUntil(*child, "started");
    const ForegroundState state =
        ReadForegroundState(child->MasterFd(), child->SlaveName(), child->Pid());
    if (SyscallReadable(child->Pid())) {
        EXPECT_EQ(state.wait, TerminalWait::Runs);
        EXPECT_EQ(state.reader, -1);
    }
}

// A pipeline is one program to the bridge, also once its first process has ended and been
// reaped: the group keeps the terminal, still waits, and has the reader's directory.
TEST(ForegroundProcess, APipelineWhoseFirstProcessHasEndedIsStillTheSameWaitingProgram) {
    const auto directory = std::filesystem::canonical(std::filesystem::temp_directory_path());
    auto child = Start({"/bin/sh", "-i"}, TerminalSize{80, 25}, {{"PS1", "$ "}, {"ENV", ""}});
    ReadUntil(*child, "$ ");
    const std::string line = "true | (cd " + directory.string() + " && read line </dev/tty)\r";
    ASSERT_EQ(write(child->MasterFd(), line.data(), line.size()),
              static_cast<ssize_t>(line.size()));
    const ForegroundState state = AwaitForeground(*child, [&](const ForegroundState& s) {
        return s.group > 0 && s.group != child->Pid() &&
               !std::filesystem::exists("/proc/" + std::to_string(s.group)) &&
               (WaitsForTerminal(s) || !SyscallReadable(child->Pid()));
    });
    ASSERT_GT(state.group, 0);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(state.group)));
    const std::vector<pid_t> levels = {child->Pid(), state.group};
    EXPECT_EQ(DecideForegroundChange(levels, state.group), ForegroundChange::None);
    EXPECT_EQ(state.workingDirectory, directory.string());
    if (SyscallReadable(child->Pid())) {
        EXPECT_EQ(state.wait, TerminalWait::Reads);
    }
    ASSERT_EQ(write(child->MasterFd(), "\r", 1), 1);
    const ForegroundState back = AwaitForeground(
        *child, [&](const ForegroundState& s) { return s.group == child->Pid(); });
    EXPECT_EQ(DecideForegroundChange(levels, back.group), ForegroundChange::Ended);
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
