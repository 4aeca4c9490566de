// The resident run's host: the terminal, the child and the clock.
#include "host/resident_host.h"

#include <errno.h>

#include "host/pc_display.h"
#include "host/system_calls.h"
#include "host/terminal_sequences.h"
#include "platform/bios/key_buffer.h"

namespace kestrelon {

namespace {

// A pty hands on at most a few KiB per read; more is asked for in case a kernel gives more.
constexpr size_t kReadChunk = 64 * 1024;
// What one wake takes from the child before it looks at the keyboard again.
constexpr size_t kReadPerWake = 1024 * 1024;
// The child's output queued for a terminal slower than the child: past this, the child is not
// read (and so waits in its write) until the terminal has taken some.
constexpr size_t kMostQueued = 1024 * 1024;
// The child's output held while the cover is up on the alternate screen: past this, the child
// is not read until the cover is lifted, as a program on the PC is frozen while the shell is up.
constexpr size_t kMostHeld = 1024 * 1024;

constexpr std::string_view kLeaveAlternateScreenOnly = "\x1b[?1049l";

// The terminal shown dark while the display is blanked over the child.
constexpr std::string_view kBlankTerminal = "\x1b[m\x1b[H\x1b[2J\x1b[?25l";

// Ins with Ctrl held, as the keyboard hook sees it (Shift or Alt held too make no difference).
bool IsHotkey(const std::optional<PcKeystroke>& keystroke) {
    return keystroke && keystroke->key == KeyScan::Ins && keystroke->modifiers.ctrl;
}

}  // namespace

ResidentHost::ResidentHost(Pc& pc, ResidentStatus status, TerminalOutput& output, PtyChild& child,
                           KeyDecoder decoder, ColourSupport colours, ChildEndWatch& childEnd,
                           ResidentTerminal terminal)
    : pc_(pc),
      status_(status),
      output_(output),
      child_(child),
      // The terminal answers what it is sent; the shadow answers only what the terminal does
      // not see (while the child's screen is covered and its output not held for the terminal).
      shadow_(terminal.size,
              [this](std::string_view reply) {
                  if (cover_.Covered() && !cover_.HoldsOutput()) {
                      pendingInput_ += reply;
                  }
              }),
      cover_(terminal.alternateScreen),
      loop_(pc, terminal.bell),
      input_(std::move(decoder), loop_.Clock()),
      renderer_(colours),
      childEnd_(childEnd),
      terminal_(terminal) {
    WatchOnLoop();
}

void ResidentHost::ShowSignOn() {
    const DisplaySnapshot display = SnapshotOf(pc_);
    std::string bytes = renderer_.Repaint(display, terminal_.size);
    bytes += kResetAttributes;
    bytes += "\x1b[" + std::to_string(display.cursorRow + 1) + ";" +
             std::to_string(display.cursorColumn + 1) + "H";
    bytes += kShowCursor;
    // A pop-up key of the user's own is named below the sign-on, which names Ctrl+Ins.
    if (terminal_.popupKey.keystroke != kCtrlIns) {
        bytes += "Pop-up key: " + terminal_.popupKey.name + "\r\n";
    }
    shadow_.Write(bytes);
    output_.Append(bytes);
    FlushOutput();
}

void ResidentHost::WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) {
    // Once the terminal has gone, each level of the bridge (and a pop-up in the middle of
    // anything) ends at its next wait.
    EndOnClosedTerminal();
    // A child's end seen during a pop-up waits for the bridge, which looks only between its
    // waits: it must not sleep on it (the signal has been taken).
    if (childMayHaveEnded_ && !status_.PopupActive()) {
        loop_.Clock().Sync(machine);
        return;
    }
    // Keys typed ahead for the shell go on as soon as it has made room for them.
    const EventLoop::Feed feed =
        status_.PopupActive() ? EventLoop::Feed::TypedAhead : EventLoop::Feed::NotNow;
    if (loop_.Begin(machine, deadline, feed)) {
        return;
    }
    loop_.ShowFrame();
    [[maybe_unused]] const EventLoop::Woke woke = loop_.Turn(machine, deadline);
    EndOnClosedTerminal();
}

void ResidentHost::ForegroundMayHaveChanged() {
    if (notices_ != nullptr) {
        notices_->ForegroundMayHaveChanged();
    }
}

void ResidentHost::EndOnClosedTerminal() {
    if (loop_.TerminalEnded()) {
        pc_.DosKernel().EndProgram(ProgramExit{});
    }
}

void ResidentHost::WatchOnLoop() {
    loop_.OnFrame([this] {
        Present();
        WriteOutput();
    });
    loop_.Watch([this] { return EventLoop::Interest{terminal_.inputFd, POLLIN}; },
                [this](short revents) {
                    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
                        ReadInput();
                    }
                });
    loop_.Watch(
        [this] { return EventLoop::Interest{output_.Empty() ? -1 : output_.Fd(), POLLOUT}; },
        [this](short revents) {
            if ((revents & (POLLOUT | POLLHUP | POLLERR)) != 0) {
                WriteOutput();
            }
        });
    loop_.Watch(
        [this] {
            masterEvents_ = 0;
            if (output_.Pending() < kMostQueued && cover_.HeldBytes() < kMostHeld) {
                masterEvents_ = POLLIN;
            }
            if (!pendingInput_.empty()) {
                masterEvents_ = static_cast<short>(masterEvents_ | POLLOUT);
            }
            return EventLoop::Interest{masterClosed_ ? -1 : child_.MasterFd(), masterEvents_};
        },
        [this](short revents) { OnMasterReady(revents); });
    loop_.Watch(
        [this] {
            return EventLoop::Interest{terminal_.resizes != nullptr ? terminal_.resizes->Fd() : -1,
                                       POLLIN};
        },
        [this](short revents) {
            if ((revents & POLLIN) != 0) {
                TakeResize();
            }
        });
    loop_.Watch([this] { return EventLoop::Interest{childEnd_.Fd(), POLLIN}; },
                [this](short revents) {
                    if ((revents & POLLIN) != 0) {
                        childEnd_.Drain();
                        childMayHaveEnded_ = true;
                    }
                });
    loop_.AddTimer([this] { return recheckAt_; },
                   [this] {
                       recheckAt_.reset();
                       ForegroundMayHaveChanged();
                   });
    // The machine switches the display off itself once its ticks come; the loop only wakes.
    loop_.AddTimer([this] { return BlankingDeadline(); });
    // A lone Esc (or an unfinished sequence) once the escape timeout has passed.
    loop_.AddTimer([this] { return input_.EscapeDeadline(); },
                   [this] { FeedKeys(input_.FlushIfDue()); });
}

void ResidentHost::OnMasterReady(short revents) {
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadChild();
    }
    if ((revents & (POLLHUP | POLLERR)) != 0 && (masterEvents_ & POLLIN) == 0) {
        // The child's terminal is hung up while its output waits for ours: no one reads
        // what would be typed, and the hangup is not to wake the loop again and again.
        pendingInput_.clear();
    }
    if ((revents & POLLOUT) != 0) {
        WriteInput();
    }
}

// The run goes on while the terminal refuses output: its end comes as the end of its input,
// which ReadInput sees.
void ResidentHost::FlushOutput() {
    [[maybe_unused]] const host::SysStatus flushed = output_.Flush();
}

void ResidentHost::WriteOutput() {
    [[maybe_unused]] const host::SysStatus written = output_.WriteAvailable();
}

bool ResidentHost::ChildGone() {
    if (childMayHaveEnded_ || masterClosed_) {
        childMayHaveEnded_ = false;
        child_.PollExit();
    }
    return loop_.TerminalEnded() || child_.ExitStatus().has_value();
}

void ResidentHost::LayChildScreenUnder() {
    const AdapterKind adapter = pc_.Video().State().adapter == Adapter::Monochrome
                                    ? AdapterKind::Monochrome
                                    : AdapterKind::Colour;
    backdrop_ = BackdropFromShadow(shadow_, adapter);
    WriteBackdrop(pc_, *backdrop_);
    renderer_.SetBackdrop(&*backdrop_);
}

void ResidentHost::LiftChildScreen() {
    renderer_.SetBackdrop(nullptr);
}

void ResidentHost::ClosePopup() {
    shellShown_ = false;
    Present();
    FlushOutput();
    loop_.Queue().Clear();
}

void ResidentHost::TypeForChild(std::string_view input) {
    pendingInput_ += input;
    shell_.Input(input);
    WriteInput();
}

void ResidentHost::FinishRun() {
    FlushOutput();
    ReadChild();
    if (cover_.Covered()) {
        output_.Append(cover_.Uncover(shadow_));
    }
    if (shadow_.AlternateScreen()) {
        output_.Append(kLeaveAlternateScreenOnly);
    }
    FlushOutput();
}

// The frame of the pop-up over the child, or the child's screen dark or back.
void ResidentHost::Present() {
    if (status_.PopupActive()) {
        if (!shellShown_) {
            ShowPopupOver();
        } else {
            output_.Append(renderer_.Render(SnapshotOf(pc_), terminal_.size));
        }
        return;
    }
    const bool displayOff = !pc_.Video().State().displayEnabled;
    if (displayOff && !blankShown_) {
        CoverChild();
        output_.Append(kBlankTerminal);
        blankShown_ = true;
    } else if (!displayOff && cover_.Covered()) {
        UncoverChild();
        blankShown_ = false;
    }
}

void ResidentHost::ShowPopupOver() {
    CoverChild();
    output_.Append(renderer_.DrawOver(SnapshotOf(pc_), terminal_.size));
    shellShown_ = true;
    blankShown_ = false;
}

void ResidentHost::CoverChild() {
    if (!cover_.Covered()) {
        output_.Append(cover_.Cover(shadow_));
    }
}

void ResidentHost::UncoverChild() {
    output_.Append(cover_.Uncover(shadow_));
}

// When the blanking timeout will have switched the display off, if it is counting.
std::optional<Nanoseconds> ResidentHost::BlankingDeadline() {
    const std::optional<uint64_t> ticks = status_.TicksUntilBlank();
    if (!ticks || !pc_.Video().State().displayEnabled) {
        return std::nullopt;
    }
    return TickTime(pc_.machine.TicksDelivered() + *ticks);
}

void ResidentHost::ReadInput() {
    const Result<std::vector<DecodedKey>, TerminalEnd> keys = input_.Read(terminal_.inputFd);
    if (!keys.ok()) {
        // The terminal is gone: the run ends, whatever the pop-up was doing and whether or not
        // SIGHUP reached us, and the child is hung up as a closed window hangs it up.
        child_.Hangup();
        loop_.EndTerminal(keys.error());
        return;
    }
    FeedKeys(keys.value());
}

// While the shell is up, keys queue for it; otherwise each goes to the child unchanged (but
// the hotkey, which belongs to the resident program) and to the modelled keyboard at once, so
// that the keyboard hook sees it. The pop-up key is the PC's Ctrl+Ins on both ways.
void ResidentHost::FeedKeys(const std::vector<DecodedKey>& keys) {
    bool overflowRung = false;  // once for a burst
    for (const DecodedKey& key : keys) {
        const std::optional<PcKeystroke> keystroke = KeystrokeForProgram(terminal_.popupKey, key);
        if (status_.PopupActive()) {
            if (keystroke) {
                const PcKeystroke stroke = *keystroke;
                if (loop_.Queue().Offer({&stroke, 1}) == KeyQueue::Offered::Overflowed &&
                    terminal_.bell != nullptr && !overflowRung) {
                    terminal_.bell->Ring();
                    overflowRung = true;
                }
            }
            continue;
        }
        if (!IsHotkey(keystroke)) {
            pendingInput_ += key.bytes;
            shell_.Input(key.bytes);
            // What the child was sent comes back as its echo: not quiet yet.
            quiet_.NoteOutput(loop_.Clock().Now());
        } else if (notices_ != nullptr) {
            notices_->HotkeyTyped();
        }
        if (keystroke) {
            pc_.Keyboard().PushScanCodes(keystroke->ScanCodes());
        }
        // The keyboard hook sees the key now; the bridge reads no keys, so what went to the
        // child leaves the BIOS buffer (which would overflow and beep).
        pc_.machine.DeliverPendingInterrupts();
        FlushKeys(pc_.machine.memory);
    }
    if (status_.PopupActive()) {
        loop_.Queue().FeedKeyboard(pc_);
    }
    if (!keys.empty()) {
        ForegroundMayHaveChanged();
        NoteActivity(loop_.Clock().Now());
        WriteInput();
    }
}

void ResidentHost::ReadChild() {
    if (masterClosed_) {
        return;
    }
    char buffer[kReadChunk];
    size_t taken = 0;
    while (taken < kReadPerWake && output_.Pending() < kMostQueued &&
           cover_.HeldBytes() < kMostHeld) {
        const host::SysResult<size_t> count = host::ReadSome(child_.MasterFd(), buffer);
        if (count.ok() && count.value() > 0) {
            OnChildOutput(std::string_view(buffer, count.value()));
            taken += count.value();
            // A pty holds only a few KiB for the terminal: it is given each piece at once, so
            // that it is not left idle while the child is read.
            WriteOutput();
            continue;
        }
        if (!count.ok() && count.error() == EINTR) {
            continue;
        }
        if (!count.ok() && count.error() == EAGAIN) {
            break;
        }
        masterClosed_ = true;  // EIO: every slave descriptor has been closed
        break;
    }
    if (taken > 0) {
        const Nanoseconds now = loop_.Clock().Now();
        quiet_.NoteOutput(now);
        NoteActivity(now);
    }
    WriteOutput();
}

void ResidentHost::OnChildOutput(std::string_view bytes) {
    if (!cover_.Covered()) {
        output_.Append(bytes);
    } else if (cover_.HoldsOutput()) {
        cover_.Hold(bytes);
    }
    shadow_.Write(bytes);
    shell_.Output(bytes);
}

void ResidentHost::WriteInput() {
    while (!pendingInput_.empty() && !masterClosed_) {
        const host::SysResult<size_t> count = host::WriteSome(child_.MasterFd(), pendingInput_);
        if (count.ok() && count.value() > 0) {
            pendingInput_.erase(0, count.value());
            continue;
        }
        if (!count.ok() && count.error() == EINTR) {
            continue;
        }
        if (!count.ok() && count.error() != EAGAIN) {
            pendingInput_.clear();
        }
        return;  // the child's terminal is full: POLLOUT says when to go on
    }
}

void ResidentHost::TakeResize() {
    if (terminal_.resizes == nullptr || !terminal_.resizes->TakeResize()) {
        return;
    }
    terminal_.size = QueryTerminalSize(terminal_.outputFd).value_or(terminal_.size);
    child_.Resize(terminal_.size);
    shadow_.Resize(terminal_.size);
    if (cover_.Covered()) {
        cover_.Resized();
    }
    if (shellShown_) {
        output_.Append(renderer_.DrawOver(SnapshotOf(pc_), terminal_.size));
    } else if (blankShown_) {
        output_.Append(kBlankTerminal);
    }
}

}  // namespace kestrelon
