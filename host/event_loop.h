// The one event loop of both runs, in the manner of a proc loop with one callback per
// descriptor: the descriptors it sleeps on, each asked before every sleep what it waits for
// and handed what came; the timers, each with the time it falls due; the frame that goes out
// before the process sleeps; the queue of keys typed ahead; and the terminal's end, which is
// kept as a state for the run to end on. One thread: nothing polls while the machine is idle,
// the process sleeps in ppoll(2) until a descriptor is ready or the nearest timer or deadline
// is due.
#pragma once

#include <poll.h>

#include <functional>
#include <optional>
#include <vector>

#include "host/bell.h"
#include "host/host_clock.h"
#include "host/key_queue.h"
#include "host/terminal_end.h"
#include "platform/machine_clock.h"
#include "platform/pc/pc.h"

namespace kestrelon {

class EventLoop {
  public:
    // What a descriptor waits for now; fd -1 (or no events): not watched in this sleep.
    struct Interest {
        int fd = -1;
        short events = 0;
    };
    using Wants = std::function<Interest()>;
    using Ready = std::function<void(short revents)>;
    // When a timer falls due next; nothing while it is not armed.
    using Due = std::function<std::optional<Nanoseconds>()>;
    using Fire = std::function<void()>;

    enum class Woke : uint8_t {
        Fired,      // a timer was due and its handler ran, without sleeping
        Ready,      // descriptors were ready and their handlers ran
        TimedOut,   // the nearest time came (or a signal broke the sleep)
    };

    EventLoop(Pc& pc, Bell* bell);

    HostClock& Clock() { return clock_; }
    KeyQueue& Queue() { return queue_; }
    Bell* GetBell() const { return bell_; }

    // A descriptor with its handler; the handlers of one wake run in the order of Watch.
    void Watch(Wants wants, Ready ready);
    // A timer; a timer without a handler only wakes the loop (the machine acts on the time).
    void AddTimer(Due due, Fire fire = {});
    // The frame flush: what goes to the terminal before the process sleeps.
    void OnFrame(Fire flush) { frame_ = std::move(flush); }

    // The start of every wait of the machine: the clock brought up to date, then whether the
    // wait is over already, for keys typed ahead that went on to the keyboard now that the
    // program has made room (only with Feed::TypedAhead) or a tone of a burst that passed.
    enum class Feed : uint8_t { TypedAhead, NotNow };
    bool Begin(Machine& machine, std::optional<Nanoseconds> deadline, Feed feed);
    void ShowFrame() {
        if (frame_) {
            frame_();
        }
    }

    // One turn: the timers that are due fire, and if one did the turn is over; else the
    // process sleeps until a descriptor is ready, the nearest timer or `deadline` (nothing:
    // no limit); then the machine's clock is brought up to date, the timers now due fire and
    // the ready descriptors' handlers run. Nothing runs once the terminal has ended.
    Woke Turn(Machine& machine, std::optional<Nanoseconds> deadline);

    // The terminal's end, seen by a handler: the run ends on it.
    void EndTerminal(TerminalEnd end);
    const std::optional<TerminalEnd>& TerminalEnded() const { return ended_; }

  private:
    struct Descriptor {
        Wants wants;
        Ready ready;
    };
    struct Timer {
        Due due;
        Fire fire;
    };

    bool FireDue();

    Pc& pc_;
    Bell* bell_;
    HostClock clock_;
    KeyQueue queue_;
    std::vector<Descriptor> descriptors_;
    std::vector<Timer> timers_;
    std::vector<pollfd> polled_;
    Fire frame_;
    std::optional<TerminalEnd> ended_;
};

}  // namespace kestrelon
