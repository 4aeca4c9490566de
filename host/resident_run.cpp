// The resident run: the modelled PC with the program installed, the child in its
// pseudo-terminal, the bridge program that stands for the child, and the host that joins them
// to the terminal. One thread: the bridge waits through the machine's Idle, and the host's
// WaitForEvent sleeps in poll(2) on the terminal, the child's master, the resize notice and
// the child's end until one of them or a deadline wakes it.
#include "host/resident_run.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "host/bell.h"
#include "host/bridge_decisions.h"
#include "host/foreground_process.h"
#include "host/key_decoder.h"
#include "host/nesting_guard.h"
#include "host/pc_display.h"
#include "host/printer_sinks.h"
#include "host/pty_child.h"
#include "host/shell_integration.h"
#include "host/terminal.h"
#include "host/terminal_output.h"
#include "host/terminal_renderer.h"
#include "host/terminal_sequences.h"
#include "host/vterm_shadow.h"
#include "platform/bios/key_buffer.h"
#include "platform/pc/pc.h"
#include "resident/parse_switches.h"
#include "resident/startup.h"

namespace kestrelon {

namespace {

constexpr size_t kReadChunk = 64 * 1024;
// What one wake takes from the child before it looks at the keyboard again.
constexpr size_t kReadPerWake = 1024 * 1024;

constexpr uint8_t kKeyboardServiceVector = 0x16;
constexpr uint8_t kDosVector = 0x21;
constexpr uint8_t kKeyStatus = 0x01;
constexpr uint8_t kModifyMemoryBlock = 0x4A;
constexpr uint8_t kLoadAndExecute = 0x4B;
constexpr uint8_t kTerminateWithCode = 0x4C;

// The bridge keeps a small block, so that DOS has memory for the programs it reports.
constexpr uint16_t kBridgeParagraphs = 0x40;
// In the bridge's block: the name of the program it starts, and 4Bh's parameter block.
constexpr uint16_t kProgramNameOffset = 0x0100;
constexpr uint16_t kExecBlockOffset = 0x0120;
constexpr uint16_t kPspTailOffset = 0x0080;
constexpr uint16_t kPspFirstFcbOffset = 0x005C;
constexpr uint16_t kPspSecondFcbOffset = 0x006C;

constexpr std::string_view kProgramName = "KESTRELN.COM";
constexpr std::string_view kBridgeName = "BRIDGE.COM";
// The program that stands for one foreground program of the child.
constexpr std::string_view kStandInName = "FOREGRND.COM";

// The terminal shown dark while the display is blanked over the child.
constexpr std::string_view kBlankTerminal = "\x1b[m\x1b[H\x1b[2J\x1b[?25l";
constexpr std::string_view kLeaveAlternateScreenOnly = "\x1b[?1049l";

// SIGCHLD as a descriptor, blocked for as long as this lives (the child unblocks it).
class ChildEndWatch {
  public:
    ChildEndWatch() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGCHLD);
        sigprocmask(SIG_BLOCK, &set, &previous_);
        fd_ = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    }
    ChildEndWatch(const ChildEndWatch&) = delete;
    ChildEndWatch& operator=(const ChildEndWatch&) = delete;
    ~ChildEndWatch() {
        if (fd_ >= 0) {
            close(fd_);
        }
        sigprocmask(SIG_SETMASK, &previous_, nullptr);
    }

    int Fd() const { return fd_; }
    void Drain() {
        signalfd_siginfo info;
        while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        }
    }

  private:
    int fd_ = -1;
    sigset_t previous_{};
};

bool IsHotkey(const DecodedKey& key) {
    return key.keystroke && key.keystroke->key == ScanCode::Insert && key.keystroke->modifiers.ctrl;
}

class ResidentRun final : public MachineHost {
  public:
    ResidentRun(Pc& pc, Kestrelon& kestrelon, TerminalOutput& output, PtyChild& child,
                KeyDecoder decoder, ColourSupport colours, ResizeWatch* resizes,
                ChildEndWatch& childEnd, int inputFd, TerminalSize size)
        : pc_(pc),
          kestrelon_(kestrelon),
          output_(output),
          child_(child),
          // The terminal answers what it is sent; the shadow answers only what the terminal
          // does not see (while the shell is up or the screen is blank).
          shadow_(size,
                  [this](std::string_view reply) {
                      if (shellShown_ || blankShown_) {
                          pendingInput_ += reply;
                      }
                  }),
          decoder_(std::move(decoder)),
          renderer_(colours),
          resizes_(resizes),
          childEnd_(childEnd),
          inputFd_(inputFd),
          size_(size),
          origin_(std::chrono::steady_clock::now()),
          offset_(pc.machine.Now()) {}

    // What the terminal shows at the start: the sign-on screen, with the cursor below it.
    void ShowSignOn() {
        const DisplaySnapshot display = SnapshotOf(pc_);
        std::string bytes = renderer_.Repaint(display, size_);
        bytes += kResetAttributes;
        bytes += "\x1b[" + std::to_string(display.cursorRow + 1) + ";" +
                 std::to_string(display.cursorColumn + 1) + "H";
        bytes += kShowCursor;
        shadow_.Write(bytes);
        output_.Append(bytes);
        output_.Flush();
    }

    void RegisterPrograms() {
        pc_.DosKernel().RegisterProgram(std::string(kStandInName),
                                        ModelledProgram{[this](Machine& m) { Bridge(m); }});
    }

    // The bridge for the user's shell; returns when the child has ended.
    void RunBridge() {
        startingGroup_ = child_.Pid();
        pc_.machine.SetHost(this);
        [[maybe_unused]] const auto ended = pc_.DosKernel().RunProgram(
            ModelledProgram{[this](Machine& m) { Bridge(m); }}, kBridgeName, "");
        pc_.machine.SetHost(nullptr);
        // The child's last words, then the terminal as the child left its screens.
        ReadChild();
        if (shadow_.AlternateScreen()) {
            output_.Append(kLeaveAlternateScreenOnly);
        }
        output_.Flush();
    }

    int ExitStatus() const { return child_.ExitStatus().value_or(128 + SIGHUP); }

    void WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) override;

  private:
    // Pops the bridge's level on every way out of it (a program end unwinds).
    struct Level {
        std::vector<pid_t>& levels;
        Level(std::vector<pid_t>& all, pid_t group) : levels(all) { levels.push_back(group); }
        ~Level() { levels.pop_back(); }
    };

    Nanoseconds Now() const {
        return offset_ +
               std::chrono::duration_cast<Nanoseconds>(std::chrono::steady_clock::now() - origin_);
    }
    Resident& ResidentState() { return *kestrelon_.resident; }
    bool PopupActive() { return ResidentState().hotkey.popupActive == kFlagSet; }
    bool HotkeyRequested() { return ResidentState().hotkey.hotkeyRequest == kFlagSet; }
    // The child is reaped when SIGCHLD says so, or once its terminal has closed.
    bool ChildGone() {
        if (childMayHaveEnded_ || masterClosed_) {
            childMayHaveEnded_ = false;
            child_.PollExit();
        }
        return terminalGone_ || child_.ExitStatus().has_value();
    }

    void Bridge(Machine& machine);
    void ReportStart(Machine& machine, uint16_t psp, pid_t group);
    [[noreturn]] void ReportEnd(Machine& machine, uint8_t code);
    void ServeHotkey(Machine& machine);
    void AfterPopup(const std::string& pathBefore);
    void RefreshForeground();
    void SetDosDirectoryFromForeground();
    std::string DosCurrentPath();

    void Present();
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
    Kestrelon& kestrelon_;
    TerminalOutput& output_;
    PtyChild& child_;
    VtermShadow shadow_;
    ShellIntegration shell_;
    OutputQuietness quiet_;
    KeyDecoder decoder_;
    TerminalRenderer renderer_;
    ResizeWatch* resizes_;
    ChildEndWatch& childEnd_;
    int inputFd_;
    TerminalSize size_;
    std::chrono::steady_clock::time_point origin_;
    Nanoseconds offset_;

    std::string pendingInput_;  // for the child, not yet taken by its terminal
    bool masterClosed_ = false;
    bool terminalGone_ = false;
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

// --- The bridge: a program on the PC for each program the child runs in the foreground ------

void ResidentRun::Bridge(Machine& machine) {
    const uint16_t psp = machine.cpu.ds;
    Level level(levels_, startingGroup_);
    machine.EnableInterrupts();

    Registers& cpu = machine.cpu;
    cpu.ax.SetHigh(kModifyMemoryBlock);
    cpu.es = psp;
    cpu.bx = kBridgeParagraphs;
    machine.Interrupt(kDosVector);

    for (;;) {
        if (ChildGone()) {
            if (levels_.size() > 1) {
                ReportEnd(machine, 0);
            }
            return;
        }
        if (foregroundDirty_ || HotkeyRequested()) {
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
        if (HotkeyRequested()) {
            ServeHotkey(machine);
        } else {
            requestWaited_ = false;
        }
        machine.Idle();
    }
}

// DOS 4Bh with the stand-in for the new foreground program; it comes back when that program
// has ended (its stand-in's 4Ch).
void ResidentRun::ReportStart(Machine& machine, uint16_t psp, pid_t group) {
    lastReport_ = Now();
    requestWaited_ = requestWaited_ || HotkeyRequested();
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
    machine.Interrupt(kDosVector);
    lastReport_ = Now();
    foregroundDirty_ = true;
}

void ResidentRun::ReportEnd(Machine& machine, uint8_t code) {
    lastReport_ = Now();
    requestWaited_ = requestWaited_ || HotkeyRequested();
    machine.cpu.ax.SetHigh(kTerminateWithCode);
    machine.cpu.ax.SetLow(code);
    machine.Interrupt(kDosVector);
    throw std::logic_error("DOS function 4Ch returned");
}

// A pop-up request: the keyboard service is asked once the child waits for keys.
void ResidentRun::ServeHotkey(Machine& machine) {
    if (shellShown_) {
        return;
    }
    const Nanoseconds now = Now();
    ServiceCheck check;
    check.wait = foreground_.wait;
    check.quietFor = quiet_.QuietFor(now);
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
    bool poppedUp = false;
    {
        machine.cpu.ax.SetHigh(kKeyStatus);
        machine.Interrupt(kKeyboardServiceVector);
        poppedUp = shellShown_;
    }
    requestWaited_ = false;
    if (poppedUp) {
        AfterPopup(pathBefore);
    }
}

void ResidentRun::AfterPopup(const std::string& pathBefore) {
    output_.Append(shadow_.PaintBack());
    output_.Flush();
    shellShown_ = false;

    const std::string pathAfter = DosCurrentPath();
    RefreshForeground();
    DirectoryChangeCheck check;
    check.exitPathChanged = pathAfter != pathBefore;
    check.foregroundIsUserShell = foreground_.isUserShell;
    check.prompt = shell_.Prompt();
    check.wait = foreground_.wait;
    if (DecideDirectoryChange(check) != DirectoryChange::Type) {
        return;
    }
    const auto hostPath = pc_.DosKernel().Files().HostPathOf(pathAfter);
    if (!hostPath.ok()) {
        return;
    }
    if (auto input = DirectoryChangeInput(hostPath.value())) {
        pendingInput_ += *input;
        shell_.Input(*input);
        WriteInput();
    }
}

void ResidentRun::RefreshForeground() {
    foregroundDirty_ = false;
    if (masterClosed_) {
        foreground_ = ForegroundState{};
        return;
    }
    foreground_ = ReadForegroundState(child_.MasterFd(), child_.SlaveName(), child_.Pid());
}

// The DOS current directory becomes the foreground program's working directory, where a
// drive reaches it.
void ResidentRun::SetDosDirectoryFromForeground() {
    std::optional<std::string> directory = foreground_.workingDirectory;
    if (!directory && foreground_.isUserShell) {
        directory = shell_.ReportedDirectory();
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

std::string ResidentRun::DosCurrentPath() {
    Dos& dos = pc_.DosKernel();
    std::string path(1, static_cast<char>('A' + dos.CurrentDrive()));
    path += ":\\";
    const auto directory = dos.CurrentDirectory(0);
    if (directory.ok()) {
        path += directory.value();
    }
    return path;
}

// --- The host: the terminal, the child and the clock ------------------------------------------

void ResidentRun::WaitForEvent(Machine& machine, std::optional<Nanoseconds> deadline) {
    Present();
    if (!output_.Empty()) {
        output_.Flush();
    }

    std::optional<Nanoseconds> wake = deadline;
    auto consider = [&wake](std::optional<Nanoseconds> time) {
        if (time && (!wake || *time < *wake)) {
            wake = time;
        }
    };
    consider(recheckAt_);
    consider(BlankingDeadline());
    if (auto escape = decoder_.NextTimeout()) {
        consider(Now() + *escape);
    }
    int timeoutMs = -1;
    if (wake) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*wake - Now());
        timeoutMs = static_cast<int>(std::max<int64_t>(0, remaining.count()));
    }

    enum : size_t { kInput, kMaster, kResize, kChildEnd, kCount };
    std::array<pollfd, kCount> fds{};
    fds[kInput] = {terminalGone_ ? -1 : inputFd_, POLLIN, 0};
    short masterEvents = POLLIN;
    if (!pendingInput_.empty()) {
        masterEvents = static_cast<short>(masterEvents | POLLOUT);
    }
    fds[kMaster] = {masterClosed_ ? -1 : child_.MasterFd(), masterEvents, 0};
    fds[kResize] = {resizes_ != nullptr ? resizes_->Fd() : -1, POLLIN, 0};
    fds[kChildEnd] = {childEnd_.Fd(), POLLIN, 0};
    const int ready = poll(fds.data(), fds.size(), timeoutMs);
    machine.AdvanceTo(Now());
    if (recheckAt_ && Now() >= *recheckAt_) {
        recheckAt_.reset();
        foregroundDirty_ = true;
    }
    if (ready < 0) {
        return;  // a signal: the loop looks again
    }
    if ((fds[kInput].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadInput();
    } else if (decoder_.NextTimeout()) {
        FeedKeys(decoder_.Flush());
    }
    if ((fds[kMaster].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        ReadChild();
    }
    if ((fds[kMaster].revents & POLLOUT) != 0) {
        WriteInput();
    }
    if ((fds[kResize].revents & POLLIN) != 0) {
        TakeResize();
    }
    if ((fds[kChildEnd].revents & POLLIN) != 0) {
        childEnd_.Drain();
        childMayHaveEnded_ = true;
    }
}

// The frame of the pop-up over the child, or the child's screen dark or back.
void ResidentRun::Present() {
    if (PopupActive()) {
        const DisplaySnapshot display = SnapshotOf(pc_);
        if (!shellShown_) {
            output_.Append(renderer_.DrawOver(display, size_));
            shellShown_ = true;
            blankShown_ = false;
        } else {
            output_.Append(renderer_.Render(display, size_));
        }
        return;
    }
    const bool displayOff = !pc_.Video().State().displayEnabled;
    if (displayOff && !blankShown_) {
        output_.Append(kBlankTerminal);
        blankShown_ = true;
    } else if (!displayOff && blankShown_) {
        output_.Append(shadow_.PaintBack());
        blankShown_ = false;
    }
}

// When the blanking timeout will have switched the display off, if it is counting.
std::optional<Nanoseconds> ResidentRun::BlankingDeadline() {
    const BlankingState& blanking = ResidentState().blanking;
    if (blanking.blankingEnabled != kFlagSet || !pc_.Video().State().displayEnabled) {
        return std::nullopt;
    }
    const uint64_t ticks = uint64_t{blanking.blankCountdown} + blanking.reblankCounter + 1;
    return TickTime(pc_.machine.TicksDelivered() + ticks);
}

void ResidentRun::ReadInput() {
    char buffer[4096];
    const ssize_t count = read(inputFd_, buffer, sizeof buffer);
    if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        // The terminal is gone: the child is hung up as a closed window hangs it up.
        terminalGone_ = true;
        child_.Hangup();
        return;
    }
    if (count > 0) {
        FeedKeys(decoder_.Push(std::string_view(buffer, static_cast<size_t>(count))));
    }
}

// Every key goes to the modelled keyboard; while the shell is not up its bytes also go to the
// child unchanged, except the hotkey's, which belong to the resident program.
void ResidentRun::FeedKeys(const std::vector<DecodedKey>& keys) {
    for (const DecodedKey& key : keys) {
        const bool shellUp = PopupActive();
        if (!shellUp) {
            if (!IsHotkey(key)) {
                pendingInput_ += key.bytes;
                shell_.Input(key.bytes);
                // What the child was sent comes back as its echo: not quiet yet.
                quiet_.NoteOutput(Now());
            } else if (foreground_.wait == TerminalWait::Runs) {
                requestWaited_ = true;
            }
        }
        if (key.keystroke) {
            pc_.Keyboard().PushScanCodes(key.keystroke->ScanCodes());
        }
        if (!shellUp) {
            // The keyboard hook sees the key now; the bridge reads no keys, so what went to
            // the child leaves the BIOS buffer (which would overflow and beep).
            pc_.machine.DeliverPendingInterrupts();
            FlushKeys(pc_.machine.memory);
        }
    }
    if (!keys.empty()) {
        foregroundDirty_ = true;
        NoteActivity(Now());
        WriteInput();
    }
}

void ResidentRun::ReadChild() {
    if (masterClosed_) {
        return;
    }
    char buffer[kReadChunk];
    size_t taken = 0;
    while (taken < kReadPerWake) {
        const ssize_t count = read(child_.MasterFd(), buffer, sizeof buffer);
        if (count > 0) {
            OnChildOutput(std::string_view(buffer, static_cast<size_t>(count)));
            taken += static_cast<size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno == EAGAIN) {
            break;
        }
        masterClosed_ = true;  // EIO: every slave descriptor has been closed
        break;
    }
    if (!output_.Empty()) {
        output_.Flush();
    }
}

void ResidentRun::OnChildOutput(std::string_view bytes) {
    if (!shellShown_ && !blankShown_) {
        output_.Append(bytes);
    }
    shadow_.Write(bytes);
    shell_.Output(bytes);
    const Nanoseconds now = Now();
    quiet_.NoteOutput(now);
    NoteActivity(now);
}

void ResidentRun::WriteInput() {
    while (!pendingInput_.empty() && !masterClosed_) {
        const ssize_t count = write(child_.MasterFd(), pendingInput_.data(), pendingInput_.size());
        if (count > 0) {
            pendingInput_.erase(0, static_cast<size_t>(count));
            continue;
        }
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0 && errno != EAGAIN) {
            pendingInput_.clear();
        }
        return;  // the child's terminal is full: POLLOUT says when to go on
    }
}

void ResidentRun::TakeResize() {
    if (resizes_ == nullptr || !resizes_->TakeResize()) {
        return;
    }
    size_ = QueryTerminalSize(STDOUT_FILENO).value_or(size_);
    child_.Resize(size_);
    shadow_.Resize(size_);
    if (shellShown_) {
        output_.Append(renderer_.DrawOver(SnapshotOf(pc_), size_));
    } else if (blankShown_) {
        output_.Append(kBlankTerminal);
    }
}

}  // namespace

bool ExecuteOnlyRequested(std::string_view commandTail) {
    Settings settings;
    ParseSwitches(commandTail, settings);
    return settings.executeOnly == kFlagSet;
}

int RunResident(const ResidentOptions& options) {
    if (auto problem = CheckTerminal(options.inputFd, options.outputFd)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return kNoTerminalExitStatus;
    }
    termios userSettings{};
    const bool haveSettings = tcgetattr(options.inputFd, &userSettings) == 0;
    const char* term = std::getenv("TERM");
    auto decoder = KeyDecoder::Create(term != nullptr ? term : "");
    if (!decoder) {
        std::fprintf(stderr, "kestrelon: the terminal's keys cannot be read\n");
        return kNoTerminalExitStatus;
    }
    const Nesting nesting = CheckNesting();

    TerminalOutput output(options.outputFd);
    Bell bell(output, options.settings.sound);
    std::array<std::unique_ptr<HostPrinterSink>, kPrinterCount> printers;
    PcConfig config;
    config.adapter = options.settings.adapter;
    config.drives = options.settings.drives;
    config.toneSink = &bell;
    for (size_t i = 0; i < kPrinterCount; ++i) {
        if (options.settings.printers[i]) {
            printers[i] = std::make_unique<HostPrinterSink>(*options.settings.printers[i]);
            config.printers[i] = printers[i].get();
        }
    }
    Pc pc(config);

    auto opened = TerminalSession::Open(options.inputFd, options.outputFd, SessionScreen::Current);
    if (!opened.session) {
        std::fprintf(stderr, "kestrelon: the terminal cannot be set up (%s)\n",
                     std::strerror(opened.error));
        return kNoTerminalExitStatus;
    }
    Kestrelon kestrelon(pc.machine);
    kestrelon.longNames = options.settings.longNames;
    if (nesting == Nesting::Refuse) {
        // The copy that owns this terminal, as the installation test finds it in memory.
        Kestrelon owner(pc.machine);
        [[maybe_unused]] const auto installed =
            pc.DosKernel().RunProgram(KestrelonProgram(owner), kProgramName, "");
        [[maybe_unused]] const auto refused = pc.DosKernel().RunProgram(
            KestrelonProgram(kestrelon), kProgramName, options.commandTail);
        output.Flush();
        return 0;
    }
    [[maybe_unused]] const auto resident =
        pc.DosKernel().RunProgram(KestrelonProgram(kestrelon), kProgramName, options.commandTail);
    if (!kestrelon.resident) {
        output.Flush();
        return 0;
    }

    auto resizes = ResizeWatch::Open();
    const TerminalSize size = QueryTerminalSize(options.outputFd).value_or(TerminalSize{});
    ChildEndWatch childEnd;
    ChildOptions childOptions;
    childOptions.command = ChildCommand(options.childCommand, std::getenv("SHELL"));
    childOptions.size = size;
    if (haveSettings) {
        childOptions.settings = userSettings;
    }
    childOptions.terminalNameVariable = std::string(kOwnedTerminalVariable);
    auto spawned = PtyChild::Spawn(childOptions);
    if (!spawned.child) {
        opened.session.reset();
        std::fprintf(stderr, "kestrelon: the shell cannot be started (%s)\n",
                     std::strerror(spawned.error));
        return 1;
    }
    TerminalSession::HangUpOnEndingSignal(spawned.child->Pid());

    ResidentRun run(pc, kestrelon, output, *spawned.child, std::move(*decoder),
                    options.settings.colours, resizes.watch.get(), childEnd, options.inputFd, size);
    run.RegisterPrograms();
    run.ShowSignOn();
    run.RunBridge();
    return run.ExitStatus();
}

}  // namespace kestrelon
