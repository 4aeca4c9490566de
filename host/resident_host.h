// The terminal host of the resident run, and the bridge program that stands for the child on
// the modelled PC. The host shares the clock, the key decoding, the escape timeout and the key
// queue with the execute-only run, and adds the pty child, its shadow and the bridge: it
// sleeps in poll(2) on the terminal, the child's master, the resize notice and the child's end
// until one of them or a deadline wakes it. The bridge (bridge_program.cpp) waits through the
// machine's Idle, so both run on one thread. The installed program's state is read only
// through ResidentStatus.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/bell.h"
#include "host/bridge_decisions.h"
#include "host/child_end_watch.h"
#include "host/foreground_process.h"
#include "host/event_loop.h"
#include "host/alternate_screen.h"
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
};

class ResidentHost final : public MachineHost {
  public:
    ResidentHost(Pc& pc, ResidentStatus status, TerminalOutput& output, PtyChild& child,
                 KeyDecoder decoder, ColourSupport colours, ChildEndWatch& childEnd,
                 ResidentTerminal terminal);

    // What the terminal shows at the start: the sign-on screen, with the cursor below it.
    void ShowSignOn();
    // The stand-in program the bridge starts for each foreground program of the child.
    void RegisterPrograms();
    // The bridge for the user's shell; returns when the child has ended.
    void RunBridge();
    int ExitStatus() const;

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override;

  private:
    // Pops the bridge's level on every way out of it (a program end unwinds).
    struct Level {
        std::vector<pid_t>& levels;
        Level(std::vector<pid_t>& all, pid_t group) : levels(all) { levels.push_back(group); }
        ~Level() { levels.pop_back(); }
    };

    // --- The bridge (bridge_program.cpp) ---
    void Bridge(Machine& machine);
    void ReportStart(Machine& machine, uint16_t psp, pid_t group);
    [[noreturn]] void ReportEnd(Machine& machine, uint8_t code);
    void ServeHotkey(Machine& machine);
    void AfterPopup(const std::string& pathBefore);
    void RefreshForeground();
    void SetDosDirectoryFromForeground();
    std::string DosCurrentPath();
    bool ChildGone();

    // --- The host (resident_host.cpp) ---
    void WatchOnLoop();
    void EndOnClosedTerminal();
    void OnMasterReady(short revents);
    void Present();
    void ShowPopupOver();
    void CoverChild();
    void UncoverChild();
    std::optional<Nanoseconds> BlankingDeadline();
    void ReadInput();
    void FeedKeys(const std::vector<DecodedKey>& keys);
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
    std::optional<PageBackdrop> backdrop_;  // the child's screen under the pop-up

    std::string pendingInput_;  // for the child, not yet taken by its terminal
    short masterEvents_ = 0;  // what the loop waits for on the child's master now
    bool masterClosed_ = false;
    bool childMayHaveEnded_ = true;

    std::vector<pid_t> levels_;  // the process groups the bridge stands for, outermost first
    pid_t startingGroup_ = -1;   // the group of the level being started
    ForegroundState foreground_;
    bool foregroundDirty_ = true;
    std::optional<Nanoseconds> recheckAt_;
    std::optional<Nanoseconds> lastReport_;
    bool requestWaited_ = false;

    bool shellShown_ = false;  // the pop-up's page is drawn over the child
    bool blankShown_ = false;  // the terminal is dark over the child
};

}  // namespace kestrelon
