// SIGCHLD through signalfd(2).
#include "host/child_end_watch.h"

#include <sys/signalfd.h>
#include <unistd.h>

namespace kestrelon {

ChildEndWatch::ChildEndWatch() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    sigprocmask(SIG_BLOCK, &set, &previous_);
    fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

ChildEndWatch::~ChildEndWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
    sigprocmask(SIG_SETMASK, &previous_, nullptr);
}

void ChildEndWatch::Drain() {
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
}

}  // namespace kestrelon
