// SIGCHLD through signalfd(2).
#include "host/child_end_watch.h"

#include <sys/signalfd.h>

namespace kestrelon {

ChildEndWatch::ChildEndWatch() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    [[maybe_unused]] const auto blocked = host::SetSignalMask(SIG_BLOCK, set, &previous_);
    // Without the descriptor (-1), a child's end is seen when its terminal closes.
    if (host::SysResult<host::UniqueFd> fd = host::OpenSignalFd(set, SFD_NONBLOCK | SFD_CLOEXEC);
        fd.ok()) {
        fd_ = std::move(fd).value();
    }
}

ChildEndWatch::~ChildEndWatch() {
    fd_ = host::UniqueFd();
    [[maybe_unused]] const auto restored = host::SetSignalMask(SIG_SETMASK, previous_, nullptr);
}

void ChildEndWatch::Drain() {
    signalfd_siginfo info;
    for (;;) {
        const host::SysResult<size_t> count =
            host::ReadSome(fd_.get(), {reinterpret_cast<char*>(&info), sizeof info});
        if (!count.ok() || count.value() != sizeof info) {
            return;
        }
    }
}

}  // namespace kestrelon
