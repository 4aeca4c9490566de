// The terminal host of the resident run: its handlers on the event loop, which it shares with
// the execute-only run (the clock, the key queue, the timers, the terminal's end), and the pty
// child with its shadow and cover. The loop sleeps on the terminal, the child's master, the
// resize notice and the child's end until one of them or a deadline wakes it. The bridge
// (bridge_program.h) waits through the machine's Idle, so both run on one thread; the host
// tells it what it sees through BridgeNotices. The installed program's state is read only
// through ResidentStatus.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/alternate_screen.h"
#include "host/bell.h"
#include "host/bridge_decisions.h"
#include "host/child_end_watch.h"
#include "host/event_loop.h"
#include "host/foreground_process.h"
#include "host/popup_key.h"
#include "host/pty_child.h"
#include "host/screen_cover.h"
#include "host/shadow_page.h"
#include "host/shell_integration.h"
#include "host/terminal.h"
#include "host/terminal_keys.h"
#include "host/terminal_output.h"
#include "host/terminal_renderer.h"
#include "host/vterm_shadow.h"
#include "platform/machine_host.h"
#include "platform/pc/pc.h"
#include "resident/resident_status.h"

namespace kestrelon {

struct ResidentTerminal {
    int inputFd = 0;
    int outputFd = 1;
    ResizeWatch* resizes = nullptr;
    TerminalSize size;
    Bell* bell = nullptr;  // rings when keys typed for the shell had to be dropped
    // Where the terminal has one, the pop-up over a child on the normal screen is drawn there.
    std::optional<AlternateScreenCodes> alternateScreen;
    PopupKey popupKey;  // the key that pops the shell up, besides Ctrl+Ins
};

// What the resident handlers tell the bridge as they see it.
class BridgeNotices {
  public:
    virtual ~BridgeNotices() = default;
    // The child's foreground may have changed: keys went to it, or it has been quiet a moment.
    virtual void ForegroundMayHaveChanged() = 0;
    // The hotkey was typed (it does not go to the child).
    virtual void HotkeyTyped() = 0;
};

class ResidentHost final : public MachineHost {
  public:
    ResidentHost(Pc& pc, ResidentStatus status, TerminalOutput& output, PtyChild& child,
                 KeyDecoder decoder, ColourSupport colours, ChildEndWatch& childEnd,
                 ResidentTerminal terminal);

    // What the terminal shows at the start: the sign-on screen, with the cursor below it, and
    // below that the pop-up key where it is not Ctrl+Ins.
    void ShowSignOn();
    void SetNotices(BridgeNotices* notices) { notices_ = notices; }

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override;

    // --- For the bridge ---
    HostClock& Clock() { return loop_.Clock(); }
    const std::optional<TerminalEnd>& TerminalEnded() const { return loop_.TerminalEnded(); }
    // Whether the child has ended (or the terminal gone); the child is reaped when SIGCHLD
    // says so, or once its terminal has closed.
    bool ChildGone();
    bool MasterClosed() const { return masterClosed_; }
    const ShellIntegration& Shell() const { return shell_; }
    Nanoseconds QuietFor(Nanoseconds now) const { return quiet_.QuietFor(now); }
    // Whether the pop-up's page is drawn over the child.
    bool PopupShown() const { return shellShown_; }
    // The child's screen as the PC's video memory and as the renderer's backdrop, for the
    // pop-up to save as the user's screen and draw over; lifted once the pop-up has returned.
    void LayChildScreenUnder();
    void LiftChildScreen();
    // After the pop-up: the child's screen back (or dark while the display is off), and the
    // keys typed for the shell that it did not read dropped: they are the shell's.
    void ClosePopup();
    // Bytes typed for the child as if the user had typed them.
    void TypeForChild(std::string_view input);
    // Once the bridge has ended: the child's last words, then the terminal as the child left
    // its screens.
    void FinishRun();

  private:
    void WatchOnLoop();
    void ForegroundMayHaveChanged();
    void EndOnClosedTerminal();
    void OnMasterReady(short revents);
    void Present();
    void ShowPopupOver();
    void CoverChild();
    void UncoverChild();
    std::optional<Nanoseconds> BlankingDeadline();
    void ReadInput();
    void FeedKeys(const std::vector<DecodedKey>& keys);
    void FlushOutput();
    void WriteOutput();
    void ReadChild();
    void OnChildOutput(std::string_view bytes);
    void WriteInput();
    void TakeResize();
    // The foreground is looked at again once the child has been quiet for a moment, not on
    // every write of a stream.
    void NoteActivity(Nanoseconds now) { recheckAt_ = now + kQuietMoment; }

    Pc& pc_;
    ResidentStatus status_;
    TerminalOutput& output_;
    PtyChild& child_;
    VtermShadow shadow_;
    ScreenCover cover_;  // over the child while the pop-up or the blanked display is shown
    ShellIntegration shell_;
    OutputQuietness quiet_;
    EventLoop loop_;  // its key queue holds the keys for the shell while it is up
    TerminalKeys input_;
    TerminalRenderer renderer_;
    ChildEndWatch& childEnd_;
    ResidentTerminal terminal_;
    BridgeNotices* notices_ = nullptr;
    std::optional<PageBackdrop> backdrop_;  // the child's screen under the pop-up

    std::string pendingInput_;  // for the child, not yet taken by its terminal
    short masterEvents_ = 0;    // what the loop waits for on the child's master now
    bool masterClosed_ = false;
    bool childMayHaveEnded_ = true;

    std::optional<Nanoseconds> recheckAt_;

    bool shellShown_ = false;  // the pop-up's page is drawn over the child
    bool blankShown_ = false;  // the terminal is dark over the child
};

}  // namespace kestrelon
