// The one wait of both runs on the real terminal.
#include "host/event_loop.h"

#include <cerrno>

#include "host/system_calls.h"
#include "host/typed_ahead_tones.h"

namespace kestrelon {

EventLoop::EventLoop(Pc& pc, Bell* bell) : pc_(pc), bell_(bell), clock_(pc.machine) {}

void EventLoop::Watch(Wants wants, Ready ready) {
    descriptors_.push_back({std::move(wants), std::move(ready)});
}

void EventLoop::AddTimer(Due due, Fire fire) {
    timers_.push_back({std::move(due), std::move(fire)});
}

bool EventLoop::Begin(Machine& machine, std::optional<Nanoseconds> deadline, Feed feed) {
    clock_.Sync(machine);
    if (feed == Feed::TypedAhead && queue_.FeedKeyboard(pc_)) {
        return true;
    }
    return PassToneOfABurst(pc_, queue_, bell_, deadline) == ToneWait::Passed;
}

bool EventLoop::FireDue() {
    bool fired = false;
    for (const Timer& timer : timers_) {
        if (ended_ || !timer.fire) {
            continue;
        }
        if (const std::optional<Nanoseconds> due = timer.due(); due && *due <= clock_.Now()) {
            timer.fire();
            fired = true;
        }
    }
    return fired;
}

EventLoop::Woke EventLoop::Turn(Machine& machine, std::optional<Nanoseconds> deadline) {
    // The timers due now fire; the others (and those that only wake) bound the sleep.
    bool fired = false;
    std::optional<Nanoseconds> wake = deadline;
    for (const Timer& timer : timers_) {
        const std::optional<Nanoseconds> due = timer.due();
        if (!due || ended_) {
            continue;
        }
        if (timer.fire && *due <= clock_.Now()) {
            timer.fire();
            fired = true;
        } else if (!wake || *due < *wake) {
            wake = due;
        }
    }
    if (fired) {
        clock_.Sync(machine);
        return Woke::Fired;
    }
    polled_.clear();
    for (const Descriptor& descriptor : descriptors_) {
        const Interest interest = descriptor.wants();
        polled_.push_back({interest.events == 0 ? -1 : interest.fd, interest.events, 0});
    }
    std::optional<Nanoseconds> timeout;
    if (wake) {
        timeout = *wake - clock_.Now();
    }
    const host::SysResult<int> ready = host::Poll(polled_, timeout);
    clock_.Sync(machine);
    if (!ready.ok()) {
        if (ready.error() != EINTR) {
            EndTerminal(TerminalEnd{ready.error()});
        }
        return Woke::TimedOut;
    }
    FireDue();
    if (ready.value() == 0) {
        return Woke::TimedOut;
    }
    for (size_t i = 0; i < descriptors_.size() && !ended_; ++i) {
        if (polled_[i].fd >= 0 && polled_[i].revents != 0) {
            descriptors_[i].ready(polled_[i].revents);
        }
    }
    return Woke::Ready;
}

void EventLoop::EndTerminal(TerminalEnd end) {
    if (!ended_) {
        ended_ = end;
    }
}

}  // namespace kestrelon
