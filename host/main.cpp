// The kestrelon command: the host's options, the checks of the terminal and the settings, then
// the program run on the modelled PC over the real terminal, which is put back on every way
// out. The directory the user leaves in goes to KESTRELON_EXIT_PATH_FILE when it is set.
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/descriptor_limit.h"
#include "host/exit_path.h"
#include "host/host_loop.h"
#include "host/host_options.h"
#include "host/host_pc.h"
#include "host/host_settings.h"
#include "host/key_decoder.h"
#include "host/popup_key.h"
#include "host/program_run.h"
#include "host/resident_run.h"
#include "host/terminal.h"
#include "host/terminal_output.h"
#include "platform/dos/file_system.h"

#ifndef KESTRELON_VERSION
#define KESTRELON_VERSION "1.0"
#endif

namespace kestrelon {
namespace {

constexpr int kUsageExitStatus = 2;
constexpr int kFailureExitStatus = 1;

void Complain(const std::string& message) {
    std::fprintf(stderr, "kestrelon: %s\n", message.c_str());
}

// How the run on the terminal ended, reported once the terminal is back.
struct RunOutcome {
    int status = 0;
    std::optional<std::string> message;
    std::optional<std::string> exitPath;
};

RunOutcome RunExecuteOnly(const HostOptions& options, const HostSettings& settings, HostPc& pc,
                          TerminalOutput& output, KeyDecoder decoder) {
    // Without the resize notice, the size is read once.
    const host::SysResult<std::unique_ptr<ResizeWatch>> resizes = ResizeWatch::Open();
    HostLoop loop(pc.Get(), output, std::move(decoder), settings.colours,
                  HostTerminal{STDIN_FILENO, STDOUT_FILENO,
                               resizes.ok() ? resizes.value().get() : nullptr, &pc.GetBell()});
    pc.Get().machine.SetHost(&loop);

    RunOutcome outcome;
    const DosResult<ProgramRun> run =
        RunKestrelonProgram(pc.Get(), options.commandTail, settings.longNames);
    if (const std::optional<TerminalEnd>& closed = loop.TerminalEnded()) {
        outcome.status = kFailureExitStatus;
        outcome.message = closed->error == 0
                              ? std::string("the terminal was closed")
                              : std::string("the terminal failed: ") + std::strerror(closed->error);
    } else if (!run.ok()) {
        outcome.status = kFailureExitStatus;
        outcome.message = "the program could not be started";
    } else if (std::optional<std::string> fault = FaultOfEnd(run.value().exit)) {
        outcome.status = kFailureExitStatus;
        outcome.message = std::move(fault);
    } else {
        outcome.exitPath = run.value().exitPath;
    }
    pc.Get().machine.SetHost(nullptr);
    return outcome;
}

// Both runs: the same terminal check, key decoder and PC; the execute-only run on the
// alternate screen, the resident run on the screen the user sees.
RunOutcome RunOnTerminal(const HostOptions& options, const HostSettings& settings,
                         const PopupKey& popupKey, KeyDecoder decoder) {
    const bool executeOnly = ExecuteOnlyRequested(options.commandTail);
    const RaisedDescriptorLimit descriptorLimit;
    std::optional<termios> userSettings;
    if (const host::SysResult<termios> current = host::GetTerminalSettings(STDIN_FILENO);
        current.ok()) {
        userSettings = current.value();
    }
    const OwnTerminalDescriptor outputFd(STDOUT_FILENO);
    TerminalOutput output(outputFd.Fd());
    HostPc pc(settings, output);
    // A signal that ends the run takes the copies' unfinished temporary files with it.
    TerminalSession::CleanUpOnEndingSignal(RemoveTemporaryFilesLeft);
    const host::SysResult<std::unique_ptr<TerminalSession>> session =
        TerminalSession::Open(STDIN_FILENO, STDOUT_FILENO,
                              executeOnly ? SessionScreen::Alternate : SessionScreen::Current);
    if (!session.ok()) {
        RunOutcome failed;
        failed.status = kNoTerminalExitStatus;
        failed.message =
            std::string("cannot set up the terminal: ") + std::strerror(session.error());
        return failed;
    }
    if (executeOnly) {
        return RunExecuteOnly(options, settings, pc, output, std::move(decoder));
    }
    ResidentOptions resident;
    resident.commandTail = options.commandTail;
    resident.childCommand = options.childCommand;
    resident.colours = settings.colours;
    resident.longNames = settings.longNames;
    resident.userSettings = userSettings;
    resident.childDescriptorLimit = descriptorLimit.Original();
    resident.bell = &pc.GetBell();
    resident.popupKey = popupKey;
    resident.inputFd = STDIN_FILENO;
    resident.outputFd = STDOUT_FILENO;
    ResidentOutcome ended = RunResident(resident, pc.Get(), output, std::move(decoder));
    RunOutcome outcome;
    outcome.status = ended.status;
    outcome.message = std::move(ended.message);
    return outcome;
}

// The pop-up key is the resident run's: the execute-only run neither uses nor checks it.
Result<PopupKey, SettingsError> PopupKeyOfRun(const HostOptions& options,
                                              const HostSettings& settings) {
    if (ExecuteOnlyRequested(options.commandTail)) {
        return PopupKey{};
    }
    return ReadPopupKey(settings.popupKey);
}

// The directory the execute-only run left DOS in, into the exit path file; the run's status,
// or a failure where the directory cannot be reached or the file written.
int WriteExitPath(const std::string& exitPathFile, const RunOutcome& outcome) {
    if (!outcome.exitPath) {
        Complain("the directory left in cannot be reached, so " + exitPathFile + " is not written");
        return kFailureExitStatus;
    }
    if (const host::SysStatus written = WriteExitPathFile(exitPathFile, *outcome.exitPath);
        !written.ok()) {
        Complain("cannot write " + exitPathFile + ": " + std::strerror(written.error()));
        return kFailureExitStatus;
    }
    return outcome.status;
}

int Main(const std::vector<std::string>& arguments) {
    const HostOptions options = ParseHostOptions(arguments);
    switch (options.action) {
        case HostAction::ShowHelp:
            std::fputs(HelpText(KESTRELON_VERSION).c_str(), stdout);
            return 0;
        case HostAction::ShowVersion:
            std::fputs(VersionText(KESTRELON_VERSION).c_str(), stdout);
            return 0;
        case HostAction::Refuse:
            Complain(options.error + "\nTry 'kestrelon --help' for more information.");
            return kUsageExitStatus;
        case HostAction::Run:
            break;
    }

    // A bad setting is reported whatever the terminal.
    const Result<HostSettings, SettingsError> settings = HostSettingsFromEnvironment();
    if (!settings.ok()) {
        Complain(settings.error().message);
        return kUsageExitStatus;
    }
    const Result<PopupKey, SettingsError> popupKey = PopupKeyOfRun(options, settings.value());
    if (!popupKey.ok()) {
        Complain(popupKey.error().message);
        return kUsageExitStatus;
    }
    if (std::optional<std::string> problem = CheckTerminal(STDIN_FILENO, STDOUT_FILENO)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return kNoTerminalExitStatus;
    }
    const char* term = std::getenv("TERM");
    std::optional<KeyDecoder> decoder = KeyDecoder::Create(term);
    if (!decoder) {
        Complain(std::string("cannot read the keys of terminal type '") + term + "'");
        return kNoTerminalExitStatus;
    }

    const HostSettings& host = settings.value();
    const RunOutcome outcome = RunOnTerminal(options, host, popupKey.value(), std::move(*decoder));
    if (outcome.message) {
        Complain(*outcome.message);
        return outcome.status;
    }
    if (host.exitPathFile && ExecuteOnlyRequested(options.commandTail)) {
        return WriteExitPath(*host.exitPathFile, outcome);
    }
    return outcome.status;
}

}  // namespace
}  // namespace kestrelon

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    try {
        return kestrelon::Main(arguments);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kestrelon: internal error: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "kestrelon: internal error\n");
    }
    return 1;
}
