// Start-up of the resident run: the installation (or the refusal of a second copy on the same
// terminal), then the child and the host that joins it to the terminal.
#include "host/resident_run.h"

#include <cstdlib>
#include <cstring>

#include "host/bridge_program.h"
#include "host/nesting_guard.h"
#include "host/pty_child.h"
#include "host/resident_host.h"
#include "host/terminal.h"
#include "platform/services/program_name.h"
#include "resident/parse_switches.h"
#include "resident/startup.h"

namespace kestrelon {

namespace {

constexpr int kChildNotStartedExitStatus = 1;

}  // namespace

bool ExecuteOnlyRequested(std::string_view commandTail) {
    Settings settings;
    ParseSwitches(commandTail, settings);
    return settings.executeOnly == kFlagSet;
}

ResidentOutcome RunResident(const ResidentOptions& options, Pc& pc, TerminalOutput& output,
                            KeyDecoder decoder) {
    Kestrelon kestrelon(pc.machine);
    kestrelon.longNames = options.longNames;
    if (CheckNesting() == Nesting::Refuse) {
        // The copy that owns this terminal, as the installation test finds it in memory.
        Kestrelon owner(pc.machine);
        [[maybe_unused]] const auto installed =
            pc.DosKernel().RunProgram(KestrelonProgram(owner), kProgramFileName, "");
        [[maybe_unused]] const auto refused = pc.DosKernel().RunProgram(
            KestrelonProgram(kestrelon), kProgramFileName, options.commandTail);
        [[maybe_unused]] const host::SysStatus flushed = output.Flush();
        return {};
    }
    [[maybe_unused]] const auto resident = pc.DosKernel().RunProgram(
        KestrelonProgram(kestrelon), kProgramFileName, options.commandTail);
    if (!kestrelon.resident) {
        [[maybe_unused]] const host::SysStatus flushed = output.Flush();
        return {};
    }

    // Without the resize notice, the size is read once.
    const host::SysResult<std::unique_ptr<ResizeWatch>> resizes = ResizeWatch::Open();
    const TerminalSize size = QueryTerminalSize(options.outputFd).value_or(TerminalSize{});
    ChildEndWatch childEnd;
    ChildOptions childOptions;
    childOptions.command = ChildCommand(options.childCommand, std::getenv("SHELL"));
    childOptions.size = size;
    childOptions.settings = options.userSettings;
    childOptions.descriptorLimit = options.childDescriptorLimit;
    childOptions.terminalNameVariable = std::string(kOwnedTerminalVariable);
    const host::SysResult<std::unique_ptr<PtyChild>> spawned = PtyChild::Spawn(childOptions);
    if (!spawned.ok()) {
        return {kChildNotStartedExitStatus,
                std::string("the shell cannot be started (") + std::strerror(spawned.error()) + ")"};
    }
    PtyChild& child = *spawned.value();
    // Until the child is hung up and reaped by its owner here, an ending signal does that.
    struct HangUpOnSignal {
        explicit HangUpOnSignal(const PtyChild& child) {
            TerminalSession::HangUpOnEndingSignal(child.Pid(), child.MasterFd());
        }
        ~HangUpOnSignal() { TerminalSession::HangUpOnEndingSignal(0, -1); }
    } hangUpOnSignal(child);

    ResidentHost host(pc, ResidentStatus(*kestrelon.resident), output, child,
                      std::move(decoder), options.colours, childEnd,
                      ResidentTerminal{options.inputFd, options.outputFd, resizes.ok() ? resizes.value().get() : nullptr, size,
                                       options.bell, AlternateScreenOf(std::getenv("TERM")),
                                       options.popupKey});
    BridgeProgram bridge(pc, ResidentStatus(*kestrelon.resident), host, child);
    bridge.RegisterPrograms();
    host.ShowSignOn();
    bridge.Run();
    return {bridge.ExitStatus(), std::nullopt};
}

}  // namespace kestrelon
