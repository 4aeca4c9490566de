// The bridge: a program on the modelled PC for each program the child runs in the foreground.
// It reports their starts and ends as DOS's load and terminate calls, and calls the keyboard
// service for a pop-up request once the child waits for keys, with the child's screen in
// video memory for the shell to save and draw over. It waits through the machine's Idle, on
// the resident host, which tells it what it sees.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "host/foreground_process.h"
#include "host/pty_child.h"
#include "host/resident_host.h"
#include "platform/machine.h"
#include "platform/pc/pc.h"
#include "resident/resident_status.h"

namespace kestrelon {

class BridgeProgram final : public BridgeNotices {
  public:
    BridgeProgram(Pc& pc, ResidentStatus status, ResidentHost& host, PtyChild& child);
    BridgeProgram(const BridgeProgram&) = delete;
    BridgeProgram& operator=(const BridgeProgram&) = delete;
    ~BridgeProgram() override;

    // The stand-in program the bridge starts for each foreground program of the child.
    void RegisterPrograms();
    // The bridge for the user's shell, on the resident host; returns when the child has ended
    // or the terminal has gone.
    void Run();
    int ExitStatus() const;

    void ForegroundMayHaveChanged() override { foregroundDirty_ = true; }
    void HotkeyTyped() override;

  private:
    // Pops the bridge's level on every way out of it (a program end unwinds).
    struct Level {
        std::vector<pid_t>& levels;
        Level(std::vector<pid_t>& all, pid_t group) : levels(all) { levels.push_back(group); }
        ~Level() { levels.pop_back(); }
    };

    void Bridge(Machine& machine);
    void ReportStart(Machine& machine, uint16_t psp, pid_t group);
    [[noreturn]] void ReportEnd(Machine& machine, uint8_t code);
    void ServeHotkey(Machine& machine);
    void AfterPopup(const std::string& pathBefore);
    void RefreshForeground();
    void SetDosDirectoryFromForeground();
    std::string DosCurrentPath();

    Pc& pc_;
    ResidentStatus status_;
    ResidentHost& host_;
    PtyChild& child_;

    std::vector<pid_t> levels_;  // the process groups the bridge stands for, outermost first
    pid_t startingGroup_ = -1;   // the group of the level being started
    ForegroundState foreground_;
    bool foregroundDirty_ = true;
    std::optional<Nanoseconds> lastReport_;
    bool requestWaited_ = false;
};

}  // namespace kestrelon
