// The wait of the modelled program on the real terminal.
#include "host/host_loop.h"

#include "host/pc_display.h"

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
      loop_(pc, terminal.bell),
      input_(std::move(decoder), loop_.Clock()),
      renderer_(colours),
      terminal_(terminal),
      size_(SizeOf(terminal.outputFd)),
      repaint_(true) {
    loop_.OnFrame([this] { ShowFrame(); });
    loop_.Watch([this] { return EventLoop::Interest{terminal_.inputFd, POLLIN}; },
                [this](short revents) { ReadKeys(revents); });
    loop_.Watch(
        [this] {
            return EventLoop::Interest{terminal_.resizes != nullptr ? terminal_.resizes->Fd() : -1,
                                       POLLIN};
        },
        [this](short) {
            TakeResize();
            ShowFrame();
        });
    // A lone Esc (or an unfinished sequence) once the escape timeout has passed.
    loop_.AddTimer([this] { return input_.EscapeDeadline(); },
                   [this] { keyTaken_ = Take(input_.FlushIfDue()) || keyTaken_; });
}

void HostLoop::ShowFrame() {
    if (loop_.TerminalEnded()) {
        return;
    }
    const DisplaySnapshot display = SnapshotOf(pc_);
    output_.Append(repaint_ ? renderer_.Repaint(display, size_) : renderer_.Render(display, size_));
    repaint_ = false;
    if (output_.Empty()) {
        return;
    }
    if (const host::SysStatus written = output_.Flush(); !written.ok()) {
        loop_.EndTerminal(TerminalEnd{written.error()});
    }
}

void HostLoop::TakeResize() {
    if (terminal_.resizes == nullptr || !terminal_.resizes->TakeResize()) {
        return;
    }
    size_ = SizeOf(terminal_.outputFd);
    repaint_ = true;
}

void HostLoop::ReadKeys(short revents) {
    if ((revents & POLLIN) != 0) {
        const Result<std::vector<DecodedKey>, TerminalEnd> keys = input_.Read(terminal_.inputFd);
        if (!keys.ok()) {
            loop_.EndTerminal(keys.error());
            return;
        }
        keyTaken_ = Take(keys.value()) || keyTaken_;
    } else if ((revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        loop_.EndTerminal(TerminalEnd{0});
    }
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
    KeyQueue& queue = loop_.Queue();
    if (queue.Offer(strokes) == KeyQueue::Offered::Overflowed && terminal_.bell != nullptr) {
        terminal_.bell->Ring();
    }
    return queue.FeedKeyboard(pc_);
}

void HostLoop::EndOnClosedTerminal() {
    if (loop_.TerminalEnded()) {
        pc_.DosKernel().EndProgram(ProgramExit{});
    }
}

void HostLoop::WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) {
    // A program that goes on after the terminal's end (an outer one, once an inner one has
    // been ended) ends at its next wait.
    EndOnClosedTerminal();
    // Keys typed ahead go on as soon as the program has made room for them.
    if (loop_.Begin(machine, deadline, EventLoop::Feed::TypedAhead)) {
        return;
    }
    loop_.ShowFrame();
    EndOnClosedTerminal();
    for (;;) {
        // A deadline already due (a program that looks for a key while it works) still takes
        // the input that is there, without waiting.
        const bool due = deadline && *deadline <= machine.Now();
        keyTaken_ = false;
        const EventLoop::Woke woke = loop_.Turn(machine, deadline);
        EndOnClosedTerminal();
        if (keyTaken_) {
            return;
        }
        if (due && woke != EventLoop::Woke::Fired) {
            return;
        }
    }
}

}  // namespace kestrelon
