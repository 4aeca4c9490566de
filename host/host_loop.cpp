// The wait of the modelled program on the real terminal.
#include "host/host_loop.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/pc_display.h"

namespace kestrelon {

namespace {

constexpr size_t kReadChunk = 4096;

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
      decoder_(std::move(decoder)),
      renderer_(colours),
      terminal_(terminal),
      size_(SizeOf(terminal.outputFd)),
      repaint_(true),
      origin_(std::chrono::steady_clock::now()),
      offset_(pc.machine.Now()) {}

Nanoseconds HostLoop::RealNow() const {
    return std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now() - origin_);
}

// The machine's clock runs ahead of real time while the program polls ports (each read
// costs bus time); it is never held back to wait for real time, so the offset grows instead.
void HostLoop::SyncClock(Machine& machine) {
    const Nanoseconds mapped = RealNow() + offset_;
    if (mapped < machine.Now()) {
        offset_ += machine.Now() - mapped;
    } else {
        machine.AdvanceTo(mapped);
    }
}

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

HostLoop::Fed HostLoop::Feed(const std::vector<DecodedKey>& keys) {
    Fed fed = Fed::Nothing;
    for (const DecodedKey& key : keys) {
        if (!key.keystroke) {
            continue;
        }
        // While the page cannot be shown, keys would act unseen; only Esc, which leaves
        // whatever is open, goes through.
        if (TooSmall(size_) && key.keystroke->key != ScanCode::Escape) {
            continue;
        }
        pc_.Keyboard().PushScanCodes(key.keystroke->ScanCodes());
        fed = Fed::Keys;
    }
    return fed;
}

HostLoop::Fed HostLoop::ReadInput() {
    char buffer[kReadChunk];
    const ssize_t count = read(terminal_.inputFd, buffer, sizeof buffer);
    if (count < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
            return Fed::Nothing;
        }
        throw TerminalClosed{errno};
    }
    if (count == 0) {
        throw TerminalClosed{0};
    }
    const Fed fed = Feed(decoder_.Push(std::string_view(buffer, static_cast<size_t>(count))));
    if (!decoder_.NextTimeout()) {
        escapeSince_.reset();
    } else if (!escapeSince_) {
        escapeSince_ = RealNow();
    }
    return fed;
}

void HostLoop::WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) {
    SyncClock(machine);
    ShowFrame();
    for (;;) {
        // The nearest of the program's deadline and the end of a pending escape sequence. A
        // deadline already due (a program that looks for a key while it works) still takes
        // the input that is there, without waiting.
        std::optional<Nanoseconds> timeout;
        bool due = false;
        if (deadline) {
            due = *deadline <= machine.Now();
            timeout = due ? Nanoseconds{0} : *deadline - machine.Now();
        }
        if (escapeSince_) {
            const std::optional<std::chrono::milliseconds> escape = decoder_.NextTimeout();
            const Nanoseconds left =
                escape ? *escapeSince_ + Nanoseconds(*escape) - RealNow() : Nanoseconds{0};
            if (left <= Nanoseconds{0}) {
                escapeSince_.reset();
                if (Feed(decoder_.Flush()) == Fed::Keys) {
                    SyncClock(machine);
                    return;
                }
                continue;
            }
            timeout = timeout ? std::min(*timeout, left) : left;
        }

        pollfd fds[2] = {{terminal_.inputFd, POLLIN, 0}, {-1, POLLIN, 0}};
        if (terminal_.resizes != nullptr) {
            fds[1].fd = terminal_.resizes->Fd();
        }
        timespec wait{};
        if (timeout) {
            wait.tv_sec = static_cast<time_t>(timeout->count() / 1'000'000'000);
            wait.tv_nsec = static_cast<long>(timeout->count() % 1'000'000'000);
        }
        const int ready = ppoll(fds, 2, timeout ? &wait : nullptr, nullptr);
        if (ready < 0 && errno != EINTR) {
            throw TerminalClosed{errno};
        }
        SyncClock(machine);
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
            if (ReadInput() == Fed::Keys) {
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
