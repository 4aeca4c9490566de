// The foreground program from /proc. A system call number identifies the wait; the numbers are
// the architecture's own (sys/syscall.h), and calls an architecture lacks are left out.
#include "host/foreground_process.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>

namespace kestrelon {

namespace {

constexpr long kReadCalls[] = {
    SYS_read,
    SYS_readv,
};

constexpr long kPollCalls[] = {
#ifdef SYS_poll
    SYS_poll,
#endif
#ifdef SYS_select
    SYS_select,
#endif
    SYS_ppoll,        SYS_pselect6,
#ifdef SYS_epoll_wait
    SYS_epoll_wait,
#endif
    SYS_epoll_pwait,
#ifdef SYS_epoll_pwait2
    SYS_epoll_pwait2,
#endif
};

// The descriptors a process polls are in its memory; any of its standard descriptors on the
// terminal stands for them.
constexpr int kStandardDescriptors[] = {0, 1, 2};

std::optional<std::string> ReadLink(const std::string& path) {
    std::array<char, 4096> buffer{};
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
        return std::nullopt;
    }
    return std::string(buffer.data(), static_cast<size_t>(length));
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, int base) {
    Number value{};
    if (base == 16 && text.starts_with("0x")) {
        text.remove_prefix(2);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool Contains(const auto& list, long value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

}  // namespace

TerminalWait ClassifySyscall(std::string_view syscallText,
                             const std::function<bool(int fd)>& isTerminal) {
    while (!syscallText.empty() && (syscallText.back() == '\n' || syscallText.back() == ' ')) {
        syscallText.remove_suffix(1);
    }
    if (syscallText.empty()) {
        return TerminalWait::Unknown;
    }
    if (syscallText == "running") {
        return TerminalWait::Runs;
    }
    std::istringstream words{std::string(syscallText)};
    std::string numberText;
    std::string firstArgument;
    words >> numberText >> firstArgument;
    const auto number = ParseNumber<long>(numberText, 10);
    if (!number) {
        return TerminalWait::Unknown;
    }
    if (Contains(kReadCalls, *number)) {
        const auto fd = ParseNumber<unsigned long>(firstArgument, 16);
        if (fd && *fd < 1u << 20 && isTerminal(static_cast<int>(*fd))) {
            return TerminalWait::Reads;
        }
        return TerminalWait::Runs;
    }
    if (Contains(kPollCalls, *number)) {
        for (const int fd : kStandardDescriptors) {
            if (isTerminal(fd)) {
                return TerminalWait::Polls;
            }
        }
    }
    // -1: blocked outside a system call (a page fault); anything else waits for something
    // other than the terminal.
    return TerminalWait::Runs;
}

std::optional<std::string> WorkingDirectoryOf(pid_t pid) {
    return ReadLink("/proc/" + std::to_string(pid) + "/cwd");
}

ForegroundState ReadForegroundState(int masterFd, const std::string& slaveName, pid_t shellPid) {
    ForegroundState state;
    state.group = tcgetpgrp(masterFd);
    if (state.group <= 0) {
        state.group = -1;
        return state;
    }
    state.isUserShell = state.group == shellPid;
    const std::string base = "/proc/" + std::to_string(state.group);
    state.workingDirectory = ReadLink(base + "/cwd");

    std::ifstream syscallFile(base + "/syscall");
    std::string text;
    if (!syscallFile || !std::getline(syscallFile, text)) {
        state.wait = TerminalWait::Unknown;
        return state;
    }
    // A program may read its controlling terminal through /dev/tty (less does); in the
    // child's session that is the slave too.
    state.wait = ClassifySyscall(text, [&](int fd) {
        const auto target = ReadLink(base + "/fd/" + std::to_string(fd));
        return target && (*target == slaveName || *target == "/dev/tty");
    });
    return state;
}

}  // namespace kestrelon
