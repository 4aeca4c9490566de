// The bridge's levels, its reports to DOS and its pop-up requests.
#include "host/bridge_program.h"

#include <signal.h>

#include <stdexcept>

#include "host/bridge_decisions.h"
#include "platform/bios/key_buffer.h"
#include "platform/dos/dos_layout.h"
#include "platform/services/bios_calls.h"
#include "platform/services/dos_calls.h"
#include "platform/services/vectors.h"

namespace kestrelon {

namespace {

constexpr uint8_t kModifyMemoryBlock = FunctionNumber(DosFunction::ModifyMemoryBlock);
constexpr uint8_t kLoadAndExecute = FunctionNumber(DosFunction::LoadAndExecute);
constexpr uint8_t kTerminateWithCode = FunctionNumber(DosFunction::TerminateWithCode);

// The bridge keeps a small block, so that DOS has memory for the programs it reports.
constexpr uint16_t kBridgeParagraphs = 0x40;
// In the bridge's block: the name of the program it starts, and 4Bh's parameter block.
constexpr uint16_t kProgramNameOffset = 0x0100;
constexpr uint16_t kExecBlockOffset = 0x0120;
constexpr uint16_t kPspTailOffset = dos::psp::kTailLength;  // the tail with its length byte
constexpr uint16_t kPspFirstFcbOffset = dos::psp::kFirstFcb;
constexpr uint16_t kPspSecondFcbOffset = dos::psp::kSecondFcb;

constexpr std::string_view kBridgeName = "BRIDGE.COM";
// The program that stands for one foreground program of the child.
constexpr std::string_view kStandInName = "FOREGRND.COM";

}  // namespace

BridgeProgram::BridgeProgram(Pc& pc, ResidentStatus status, ResidentHost& host, PtyChild& child)
    : pc_(pc), status_(status), host_(host), child_(child) {
    host_.SetNotices(this);
}

BridgeProgram::~BridgeProgram() {
    host_.SetNotices(nullptr);
}

void BridgeProgram::RegisterPrograms() {
    pc_.DosKernel().RegisterProgram(std::string(kStandInName),
                                    ModelledProgram{[this](Machine& m) { Bridge(m); }});
}

void BridgeProgram::Run() {
    startingGroup_ = child_.Pid();
    pc_.machine.SetHost(&host_);
    [[maybe_unused]] const auto ended = pc_.DosKernel().RunProgram(
        ModelledProgram{[this](Machine& m) { Bridge(m); }}, kBridgeName, "");
    pc_.machine.SetHost(nullptr);
    if (host_.TerminalEnded()) {
        return;  // nothing more can be shown; the child's owner hangs it up and reaps it
    }
    host_.FinishRun();
}

int BridgeProgram::ExitStatus() const {
    return child_.ExitStatus().value_or(128 + SIGHUP);
}

void BridgeProgram::HotkeyTyped() {
    if (foreground_.wait == TerminalWait::Runs) {
        requestWaited_ = true;
    }
}

void BridgeProgram::Bridge(Machine& machine) {
    const uint16_t psp = machine.cpu.ds;
    Level level(levels_, startingGroup_);
    machine.EnableInterrupts();

    Registers& cpu = machine.cpu;
    cpu.ax.SetHigh(kModifyMemoryBlock);
    cpu.es = psp;
    cpu.bx = kBridgeParagraphs;
    machine.Interrupt(VectorNumber(Vector::Dos));

    for (;;) {
        if (host_.ChildGone()) {
            if (levels_.size() > 1) {
                ReportEnd(machine, 0);
            }
            return;
        }
        if (foregroundDirty_ || status_.HotkeyRequested()) {
            RefreshForeground();
        }
        switch (DecideForegroundChange(levels_, foreground_.group)) {
            case ForegroundChange::Started:
                ReportStart(machine, psp, foreground_.group);
                continue;
            case ForegroundChange::Ended:
                ReportEnd(machine, 0);
            case ForegroundChange::None:
                break;
        }
        if (status_.HotkeyRequested()) {
            ServeHotkey(machine);
        } else {
            requestWaited_ = false;
        }
        machine.Idle();
    }
}

// DOS 4Bh with the stand-in for the new foreground program; it comes back when that program
// has ended (its stand-in's 4Ch).
void BridgeProgram::ReportStart(Machine& machine, uint16_t psp, pid_t group) {
    lastReport_ = host_.Clock().Now();
    requestWaited_ = requestWaited_ || status_.HotkeyRequested();
    startingGroup_ = group;

    Memory& memory = machine.memory;
    FarPtr name{psp, kProgramNameOffset};
    for (const char c : kStandInName) {
        memory.Write8(name, static_cast<uint8_t>(c));
        name.offset = static_cast<uint16_t>(name.offset + 1);
    }
    memory.Write8(name, 0);
    const FarPtr block{psp, kExecBlockOffset};
    memory.Write16(block, 0);  // the parent's environment
    memory.WriteFarPtr(FarPtr{psp, kExecBlockOffset + 2}, FarPtr{psp, kPspTailOffset});
    memory.WriteFarPtr(FarPtr{psp, kExecBlockOffset + 6}, FarPtr{psp, kPspFirstFcbOffset});
    memory.WriteFarPtr(FarPtr{psp, kExecBlockOffset + 10}, FarPtr{psp, kPspSecondFcbOffset});

    Registers& cpu = machine.cpu;
    cpu.ax.SetHigh(kLoadAndExecute);
    cpu.ax.SetLow(0);
    cpu.ds = psp;
    cpu.dx = kProgramNameOffset;
    cpu.es = psp;
    cpu.bx = kExecBlockOffset;
    machine.Interrupt(VectorNumber(Vector::Dos));
    lastReport_ = host_.Clock().Now();
    foregroundDirty_ = true;
}

void BridgeProgram::ReportEnd(Machine& machine, uint8_t code) {
    lastReport_ = host_.Clock().Now();
    requestWaited_ = requestWaited_ || status_.HotkeyRequested();
    machine.cpu.ax.SetHigh(kTerminateWithCode);
    machine.cpu.ax.SetLow(code);
    machine.Interrupt(VectorNumber(Vector::Dos));
    throw std::logic_error("DOS function 4Ch returned");
}

// A pop-up request: the keyboard service is asked once the child waits for keys.
void BridgeProgram::ServeHotkey(Machine& machine) {
    if (host_.PopupShown()) {
        return;
    }
    const Nanoseconds now = host_.Clock().Now();
    ServiceCheck check;
    check.wait = foreground_.wait;
    check.quietFor = host_.QuietFor(now);
    check.requestWaitedForProgram = requestWaited_;
    if (lastReport_) {
        check.sinceReport = now - *lastReport_;
    }
    const ServiceDecision decision = DecideKeyboardService(check);
    switch (decision.action) {
        case ServiceAction::ChildRuns:
            requestWaited_ = true;
            machine.WakeAt(now + decision.retryIn);
            return;
        case ServiceAction::AwaitQuiet:
        case ServiceAction::AwaitGuard:
            machine.WakeAt(now + decision.retryIn);
            return;
        case ServiceAction::Call:
            break;
    }
    SetDosDirectoryFromForeground();
    const std::string pathBefore = DosCurrentPath();
    // The keys in the BIOS buffer went to the child; the shell reads only its own.
    FlushKeys(machine.memory);
    // What the shell saves as the user's screen is the child's.
    host_.LayChildScreenUnder();
    machine.cpu.ax.SetHigh(static_cast<uint8_t>(BiosKeyboardCall::KeyStatus));
    machine.Interrupt(VectorNumber(Vector::KeyboardService));
    const bool poppedUp = host_.PopupShown();
    host_.LiftChildScreen();
    requestWaited_ = false;
    if (poppedUp) {
        AfterPopup(pathBefore);
    }
}

void BridgeProgram::AfterPopup(const std::string& pathBefore) {
    host_.ClosePopup();

    const std::string pathAfter = DosCurrentPath();
    RefreshForeground();
    DirectoryChangeCheck check;
    check.exitPathChanged = pathAfter != pathBefore;
    check.foregroundIsUserShell = foreground_.isUserShell;
    check.prompt = host_.Shell().Prompt();
    check.wait = foreground_.wait;
    if (DecideDirectoryChange(check) != DirectoryChange::Type) {
        return;
    }
    const auto hostPath = pc_.DosKernel().Files().HostPathOf(pathAfter);
    if (!hostPath.ok()) {
        return;
    }
    if (auto input = DirectoryChangeInput(hostPath.value())) {
        host_.TypeForChild(*input);
    }
}

void BridgeProgram::RefreshForeground() {
    foregroundDirty_ = false;
    if (host_.MasterClosed()) {
        foreground_ = ForegroundState{};
        return;
    }
    foreground_ = ReadForegroundState(child_.MasterFd(), child_.SlaveName(), child_.Pid(),
                                      foreground_.reader);
}

// The DOS current directory becomes the foreground program's working directory, where a
// drive reaches it.
void BridgeProgram::SetDosDirectoryFromForeground() {
    std::optional<std::string> directory = foreground_.workingDirectory;
    if (!directory && foreground_.isUserShell) {
        directory = host_.Shell().ReportedDirectory();
    }
    if (!directory) {
        return;
    }
    Dos& dos = pc_.DosKernel();
    const auto dosPath = dos.Files().DosPathOf(*directory);
    if (!dosPath || dosPath->size() < 2) {
        return;
    }
    dos.SelectDrive(static_cast<uint8_t>((*dosPath)[0] - 'A'));
    [[maybe_unused]] const auto changed = dos.ChangeDirectory(*dosPath);
}

std::string BridgeProgram::DosCurrentPath() {
    Dos& dos = pc_.DosKernel();
    std::string path(1, static_cast<char>('A' + dos.CurrentDrive()));
    path += ":\\";
    const auto directory = dos.CurrentDirectory(0);
    if (directory.ok()) {
        path += directory.value();
    }
    return path;
}

}  // namespace kestrelon
