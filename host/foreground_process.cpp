// The foreground program from /proc. A system call number identifies the wait; the numbers are
// the architecture's own (sys/syscall.h), and calls an architecture lacks are left out.
#include "host/foreground_process.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "host/system_calls.h"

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
    host::SysResult<std::string> target = host::ReadLink(path);
    if (!target.ok() || target.value().empty()) {
        return std::nullopt;
    }
    return std::move(target).value();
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

// The one line of a /proc file (stat, syscall), read with a single read(2): a group has many
// processes to look at, and each line is short.
std::optional<std::string> ReadProcLine(const std::string& path) {
    const host::SysResult<host::UniqueFd> fd = host::OpenFile(path, O_RDONLY | O_CLOEXEC, 0);
    if (!fd.ok()) {
        return std::nullopt;
    }
    std::array<char, 1024> buffer{};
    host::SysResult<size_t> length = Failure(EINTR);
    do {
        length = host::ReadSome(fd.value().get(), buffer);
    } while (!length.ok() && length.error() == EINTR);
    if (!length.ok()) {
        return std::nullopt;
    }
    std::string_view text(buffer.data(), length.value());
    return std::string(text.substr(0, text.find('\n')));
}

std::string ProcPath(pid_t pid, std::string_view entry) {
    std::string path = "/proc/" + std::to_string(pid);
    path += '/';
    path += entry;
    return path;
}

std::optional<ProcessStat> StatOf(pid_t pid) {
    const auto text = ReadProcLine(ProcPath(pid, "stat"));
    return text ? ParseProcessStat(*text) : std::nullopt;
}

bool WaitsForTerminal(TerminalWait wait) {
    return wait == TerminalWait::Reads || wait == TerminalWait::Polls;
}

// A program may read its controlling terminal through /dev/tty (less does); in the child's
// session that is the slave too.
TerminalWait WaitOf(pid_t pid, const std::string& slaveName) {
    const auto text = ReadProcLine(ProcPath(pid, "syscall"));
    if (!text) {
        return TerminalWait::Unknown;
    }
    return ClassifySyscall(*text, [&](int fd) {
        const auto target = ReadLink(ProcPath(pid, "fd/" + std::to_string(fd)));
        return target && (*target == slaveName || *target == "/dev/tty");
    });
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

std::optional<ProcessStat> ParseProcessStat(std::string_view statText) {
    // After the name: the state letter, the parent and the group.
    const size_t nameEnd = statText.rfind(')');
    if (nameEnd == std::string_view::npos) {
        return std::nullopt;
    }
    std::istringstream fields{std::string(statText.substr(nameEnd + 1))};
    std::string state;
    std::string parentText;
    std::string groupText;
    fields >> state >> parentText >> groupText;
    const auto group = ParseNumber<pid_t>(groupText, 10);
    if (state.size() != 1 || !group) {
        return std::nullopt;
    }
    return ProcessStat{*group, state == "Z"};
}

std::vector<pid_t> ProcessGroupMembers(pid_t group) {
    std::vector<pid_t> members;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const auto pid = ParseNumber<pid_t>(entry.path().filename().native(), 10);
        if (!pid) {
            continue;
        }
        const auto stat = StatOf(*pid);
        if (stat && stat->group == group && !stat->zombie) {
            members.push_back(*pid);
        }
    }
    return members;
}

TerminalWait GroupWait(std::span<const TerminalWait> members) {
    TerminalWait group = TerminalWait::Runs;
    for (const TerminalWait wait : members) {
        if (WaitsForTerminal(wait)) {
            return wait;
        }
        if (wait == TerminalWait::Unknown) {
            group = TerminalWait::Unknown;
        }
    }
    return group;
}

std::optional<std::string> WorkingDirectoryOf(pid_t pid) {
    return ReadLink(ProcPath(pid, "cwd"));
}

ForegroundState ReadForegroundState(int masterFd, const std::string& slaveName, pid_t shellPid,
                                    pid_t likelyReader) {
    ForegroundState state;
    const host::SysResult<pid_t> group = host::ForegroundGroup(masterFd);
    state.group = group.ok() ? group.value() : -1;
    if (state.group <= 0) {
        state.group = -1;
        return state;
    }
    state.isUserShell = state.group == shellPid;
    // The working directory is read after the wait was seen, so a directory changed before the
    // program began to wait (a shell's cd before its prompt) is the one reported.
    auto found = [&](pid_t reader, TerminalWait wait) {
        state.reader = reader;
        state.wait = wait;
        state.workingDirectory = WorkingDirectoryOf(state.group);
        if (!state.workingDirectory) {
            state.workingDirectory = WorkingDirectoryOf(reader);
        }
        return state;
    };

    // The quick looks: the leader (a shell at its prompt, an editor), then last time's reader
    // (the pager of `man`), if it is still in the group.
    if (const TerminalWait wait = WaitOf(state.group, slaveName); WaitsForTerminal(wait)) {
        return found(state.group, wait);
    }
    if (likelyReader > 0 && likelyReader != state.group) {
        const auto stat = StatOf(likelyReader);
        if (stat && stat->group == state.group && !stat->zombie) {
            if (const TerminalWait wait = WaitOf(likelyReader, slaveName);
                WaitsForTerminal(wait)) {
                return found(likelyReader, wait);
            }
        }
    }

    const std::vector<pid_t> members = ProcessGroupMembers(state.group);
    std::vector<TerminalWait> waits;
    waits.reserve(members.size());
    for (const pid_t member : members) {
        waits.push_back(WaitOf(member, slaveName));
        if (WaitsForTerminal(waits.back())) {
            return found(member, waits.back());
        }
    }
    state.wait = GroupWait(waits);
    state.workingDirectory = WorkingDirectoryOf(state.group);
    return state;
}

}  // namespace kestrelon
