// The wait of the modelled program on the real terminal.
#include "host/host_loop.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "host/pc_display.h"
#include "host/typed_ahead_tones.h"

namespace kestrelon {

namespace {

bool TooSmall(TerminalSize size) {
    return size.columns < kPageColumns || size.rows < kPageRows;
}

TerminalSize SizeOf(int fd) {
    return QueryTerminalSize(fd).value_or(TerminalSize{});
}

}  // namespace

HostLoop::HostLoop(Pc& pc, TerminalOutput& output, KeyDecoder decoder, ColourSupport colours,
                   HostTerminal terminal)
    : pc_(pc),
      output_(output),
      clock_(pc.machine),
      input_(std::move(decoder), clock_),
      renderer_(colours),
      terminal_(terminal),
      size_(SizeOf(terminal.outputFd)),
      repaint_(true) {}

void HostLoop::ShowFrame() {
    const DisplaySnapshot display = SnapshotOf(pc_);
    output_.Append(repaint_ ? renderer_.Repaint(display, size_) : renderer_.Render(display, size_));
    repaint_ = false;
    if (output_.Empty()) {
        return;
    }
    const WriteResult written = output_.Flush();
    if (written.status != WriteStatus::Written) {
        throw TerminalClosed{written.error};
    }
}

void HostLoop::TakeResize() {
    if (terminal_.resizes == nullptr || !terminal_.resizes->TakeResize()) {
        return;
    }
    size_ = SizeOf(terminal_.outputFd);
    repaint_ = true;
}

bool HostLoop::Take(const std::vector<DecodedKey>& keys) {
    std::vector<PcKeystroke> strokes;
    for (const DecodedKey& key : keys) {
        // While the page cannot be shown, keys would act unseen; only Esc, which leaves
        // whatever is open, goes through.
        if (key.keystroke && (!TooSmall(size_) || key.keystroke->key == KeyScan::Esc)) {
            strokes.push_back(*key.keystroke);
        }
    }
    if (queue_.Offer(strokes) == KeyQueue::Offered::Overflowed && terminal_.bell != nullptr) {
        terminal_.bell->Ring();
    }
    return queue_.FeedKeyboard(pc_);
}

void HostLoop::WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) {
    clock_.Sync(machine);
    // Keys typed ahead go on as soon as the program has made room for them.
    if (queue_.FeedKeyboard(pc_)) {
        return;
    }
    if (PassToneOfABurst(pc_, queue_, terminal_.bell, deadline) == ToneWait::Passed) {
        return;
    }
    ShowFrame();
    for (;;) {
        // The nearest of the program's deadline and the escape timeout. A deadline already due
        // (a program that looks for a key while it works) still takes the input that is
        // there, without waiting.
        const bool due = deadline && *deadline <= machine.Now();
        std::optional<Nanoseconds> wake = deadline;
        if (const std::optional<Nanoseconds> escape = input_.EscapeDeadline()) {
            wake = wake ? std::min(*wake, *escape) : *escape;
        }
        if (input_.EscapeDeadline() && *input_.EscapeDeadline() <= clock_.Now()) {
            if (Take(input_.FlushIfDue())) {
                clock_.Sync(machine);
                return;
            }
            continue;
        }

        pollfd fds[2] = {{terminal_.inputFd, POLLIN, 0}, {-1, POLLIN, 0}};
        if (terminal_.resizes != nullptr) {
            fds[1].fd = terminal_.resizes->Fd();
        }
        timespec wait{};
        if (wake) {
            const Nanoseconds left = std::max(Nanoseconds{0}, *wake - clock_.Now());
            wait.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(left.count() % 1'000'000'000);
        }
        const int ready = ppoll(fds, 2, wake ? &wait : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) {
            throw TerminalClosed{errno};
        }
        clock_.Sync(machine);
        if (ready <= 0) {
            if (due) {
                return;
            }
            continue;
        }
        if (fds[1].revents != 0) {
            TakeResize();
            ShowFrame();
        }
        if ((fds[0].revents & POLLIN) != 0) {
            TerminalKeys::ReadResult read = input_.Read(terminal_.inputFd);
            if (read.status == TerminalKeys::Status::Closed) {
                throw TerminalClosed{read.error};
            }
            if (Take(read.keys)) {
                return;
            }
        } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            throw TerminalClosed{0};
        }
        if (due) {
            return;
        }
    }
}

}  // namespace kestrelon
