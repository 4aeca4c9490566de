// The host loop on a real pseudo-terminal: keys typed there reach the modelled BIOS as key
// words, a lone Esc after the escape timeout, frames go out when the program waits, the clock
// follows real time, a terminal too small takes only Esc, and a closed terminal ends the wait.
#include "host/host_loop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/bell.h"
#include "platform/busy_wait.h"
#include "platform/devices/speaker.h"
#include "platform/devices/system_control_port.h"

namespace kestrelon {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uint8_t kKeyboardService = 0x16;
constexpr uint16_t kTextSegment = 0xB800;

class HostLoopOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        winsize size{kPageRows, kPageColumns, 0, 0};
        ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        termios settings{};
        ASSERT_EQ(tcgetattr(slave_, &settings), 0);
        settings = RawSettings(settings);
        ASSERT_EQ(tcsetattr(slave_, TCSANOW, &settings), 0);
    }
    void TearDown() override {
        loop_.reset();
        pc_.reset();
        if (master_ >= 0) {
            close(master_);
        }
        close(slave_);
    }

    void Start(Sound sound = Sound::Silent, ResizeWatch* resizes = nullptr) {
        bell_ = std::make_unique<Bell>(output_, sound);
        PcConfig config;
        config.drives = DriveConfig{{{'C', "/"}}, "/", {}};
        config.toneSink = bell_.get();
        pc_ = std::make_unique<Pc>(config);
        std::optional<KeyDecoder> decoder = KeyDecoder::Create("xterm-256color");
        ASSERT_TRUE(decoder);
        loop_ =
            std::make_unique<HostLoop>(*pc_, output_, std::move(*decoder), ColourSupport::Ansi16,
                                       HostTerminal{slave_, slave_, resizes, bell_.get()});
        pc_->machine.SetHost(loop_.get());
    }

    void Type(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // One wait of the program, bounded by a deadline far enough away that reaching it means
    // the awaited event never came.
    void Wait(Nanoseconds limit = seconds(5)) {
        loop_->WaitForEvent(pc_->machine, pc_->machine.Now() + limit);
    }

    // The key words in the BIOS buffer once the keyboard interrupts have run.
    std::vector<uint16_t> TakeKeys() {
        Machine& machine = pc_->machine;
        for (int i = 0;
             i < 100 && (pc_->Keyboard().HasLatchedCode() || pc_->Keyboard().QueuedCount() > 0);
             ++i) {
            machine.DeliverPendingInterrupts();
        }
        std::vector<uint16_t> keys;
        for (;;) {
            machine.cpu.ax = 0x0100;
            machine.Interrupt(kKeyboardService);
            if (machine.cpu.Test(Flag::Zero)) {
                return keys;
            }
            machine.cpu.ax = 0x0000;
            machine.Interrupt(kKeyboardService);
            keys.push_back(machine.cpu.ax);
        }
    }

    // The next key the program reads, waiting for it as the BIOS key wait does.
    std::optional<uint16_t> ReadKey(Nanoseconds limit = seconds(5)) {
        Machine& machine = pc_->machine;
        const auto giveUp = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < giveUp) {
            machine.cpu.ax = 0x0100;
            machine.Interrupt(kKeyboardService);
            if (!machine.cpu.Test(Flag::Zero)) {
                machine.cpu.ax = 0x0000;
                machine.Interrupt(kKeyboardService);
                return machine.cpu.ax;
            }
            machine.WakeAt(machine.Now() + milliseconds(50));
            machine.Idle();
        }
        return std::nullopt;
    }

    // A tone as the program sounds one: channel 2, the speaker on for a busy wait, then off.
    void Tone(uint32_t iterations) {
        Machine& machine = pc_->machine;
        machine.Out(kTimerControlPort, 0xB6);
        machine.Out(kTimerChannel2Port, 0x00);
        machine.Out(kTimerChannel2Port, 0x04);
        const uint8_t kept = machine.In(kSystemControlPort);
        machine.Out(kSystemControlPort,
                    static_cast<uint8_t>(kept | static_cast<uint8_t>(SystemControlBit::TimerGate) |
                                         static_cast<uint8_t>(SystemControlBit::SpeakerData)));
        BusyWait(machine, iterations);
        machine.Out(kSystemControlPort, kept);
    }

    std::string Written() {
        std::string bytes;
        char buffer[8192];
        ssize_t count;
        while ((count = read(master_, buffer, sizeof buffer)) > 0) {
            bytes.append(buffer, static_cast<size_t>(count));
        }
        return bytes;
    }

    void PutText(int cell, const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            const auto offset = static_cast<uint16_t>(2 * (cell + static_cast<int>(i)));
            pc_->machine.memory.Write8(FarPtr{kTextSegment, offset}, static_cast<uint8_t>(text[i]));
            pc_->machine.memory.Write8(FarPtr{kTextSegment, static_cast<uint16_t>(offset + 1)},
                                       0x07);
        }
    }

    void Resize(int columns, int rows) {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
    }

    int master_ = -1;
    int slave_ = -1;
    TerminalOutput output_{-1};
    std::unique_ptr<Bell> bell_;
    std::unique_ptr<Pc> pc_;
    std::unique_ptr<HostLoop> loop_;
};

TEST_F(HostLoopOnPty, KeysTypedOnTheTerminalBecomeTheBiosKeyWords) {
    output_ = TerminalOutput(slave_);
    Start();
    struct Typed {
        std::string bytes;
        uint16_t keyWord;
    };
    const Typed typed[] = {
        {"\x1b[B", 0x5000},      // Down
        {"s", 0x1F73},           //
        {"S", 0x1F53},           //
        {"\x1bOP", 0x3B00},      // F1
        {"\x1b[21;3~", 0x7100},  // Alt+F10
        {"\x1b[Z", 0x0F00},      // Shift+Tab
        {"\r", 0x1C0D},          // Enter
        {"\x7f", 0x0E08},        // Backspace
        {"\x0b", 0x250B},        // Ctrl+K
    };
    std::string bytes;
    std::vector<uint16_t> expected;
    for (const Typed& key : typed) {
        bytes += key.bytes;
        expected.push_back(key.keyWord);
    }
    Type(bytes);
    const Nanoseconds limit = pc_->machine.Now() + seconds(5);
    Wait();
    EXPECT_LT(pc_->machine.Now(), limit) << "the keys did not end the wait";
    EXPECT_EQ(TakeKeys(), expected);
}

// A pasted path, four times the BIOS buffer's 15 keys, read by the program key by key: the host
// holds what does not fit and hands it on as the buffer empties, so it all arrives, in order,
// and the buffer never overflows with its beep.
TEST_F(HostLoopOnPty, ABurstOfKeysArrivesWholeInOrderWithoutBells) {
    output_ = TerminalOutput(slave_);
    Start(Sound::Bell);
    Wait(milliseconds(1));
    Written();
    std::string pasted;
    for (int i = 0; pasted.size() < 64; ++i) {
        pasted += "/dir" + std::to_string(i);
    }
    pasted.resize(64);
    Type(pasted);
    std::string read;
    Machine& machine = pc_->machine;
    const Nanoseconds limit = machine.Now() + seconds(5);
    while (read.size() < pasted.size() && machine.Now() < limit) {
        machine.cpu.ax = 0x0100;
        machine.Interrupt(kKeyboardService);
        if (machine.cpu.Test(Flag::Zero)) {
            machine.WakeAt(machine.Now() + milliseconds(50));
            machine.Idle();
            continue;
        }
        machine.cpu.ax = 0x0000;
        machine.Interrupt(kKeyboardService);
        read += static_cast<char>(machine.cpu.ax & 0xFF);
    }
    EXPECT_EQ(read, pasted);
    EXPECT_EQ(Written().find('\a'), std::string::npos);
}

// Keys typed ahead into a full field, each refused with the standard tone: a tone that sounds
// while more keys wait passes in machine time only, so the burst does not freeze the program
// for all its tones, and it rings once. Every tone keeps its modelled length. Once the program
// has caught up, a refused key's tone takes its real length and rings again.
TEST_F(HostLoopOnPty, TheTonesOfABurstOfRefusedKeysDoNotAddUpAndRingOnce) {
    constexpr uint32_t kStandardTone = 0x4000;  // the standard tone's wait count: 60 ms
    constexpr milliseconds kStandardToneLength{60};
    constexpr size_t kBurst = 40;
    output_ = TerminalOutput(slave_);
    Start(Sound::Bell);
    Wait(milliseconds(1));
    Written();
    Machine& machine = pc_->machine;

    Type(std::string(kBurst, 'x'));
    const auto realStart = std::chrono::steady_clock::now();
    const Nanoseconds machineStart = machine.Now();
    size_t refused = 0;
    while (refused < kBurst && ReadKey()) {
        Tone(kStandardTone);
        ++refused;
    }
    const auto realTime = std::chrono::steady_clock::now() - realStart;
    ASSERT_EQ(refused, kBurst);
    EXPECT_GE(machine.Now() - machineStart, kBurst * kStandardToneLength);
    // Far less than the tones together: only those with no key behind them waited.
    EXPECT_LT(realTime, kBurst * kStandardToneLength / 2);
    ASSERT_EQ(pc_->Sound().Tones().size(), kBurst);
    for (const ToneRecord& tone : pc_->Sound().Tones()) {
        EXPECT_GE(tone.length, kStandardToneLength);
    }
    Wait(milliseconds(1));
    EXPECT_EQ(Written(), "\a");

    Type("y");
    ASSERT_TRUE(ReadKey());
    const auto alone = std::chrono::steady_clock::now();
    Tone(kStandardTone);
    // In real time (less the bus time the program's port accesses cost, by which the machine
    // runs ahead).
    EXPECT_GE(std::chrono::steady_clock::now() - alone, kStandardToneLength / 2);
    Wait(milliseconds(1));
    EXPECT_EQ(Written(), "\a");
}

TEST_F(HostLoopOnPty, ALoneEscIsAnsweredAfterTheEscapeTimeout) {
    output_ = TerminalOutput(slave_);
    Start();
    Type("\x1b");
    const Nanoseconds before = pc_->machine.Now();
    Wait();
    EXPECT_GE(pc_->machine.Now() - before, milliseconds(50));
    EXPECT_LT(pc_->machine.Now() - before, seconds(5));
    EXPECT_EQ(TakeKeys(), std::vector<uint16_t>{0x011B});
}

// The machine runs ahead of real time while the tones of a burst pass: the escape timeout of a
// sequence read in part does not run out with it.
TEST_F(HostLoopOnPty, TheEscapeTimeoutRunsInRealTimeWhileTheMachineRunsAhead) {
    output_ = TerminalOutput(slave_);
    Start();
    Type("\x1b[");
    Wait(milliseconds(5));
    pc_->machine.Advance(seconds(2));
    Type("B");
    Wait();
    EXPECT_EQ(TakeKeys(), std::vector<uint16_t>{0x5000});  // Down, not Esc and two letters
}

TEST_F(HostLoopOnPty, TheFrameGoesOutWhenTheProgramWaitsWithOnlyWhatChanged) {
    output_ = TerminalOutput(slave_);
    Start();
    PutText(0, "HELLO");
    const Nanoseconds deadline = pc_->machine.Now() + milliseconds(5);
    loop_->WaitForEvent(pc_->machine, deadline);
    EXPECT_GE(pc_->machine.Now(), deadline);
    EXPECT_NE(Written().find("HELLO"), std::string::npos);

    PutText(0, "J");
    Wait(milliseconds(1));
    const std::string changed = Written();
    EXPECT_NE(changed.find('J'), std::string::npos) << changed;
    EXPECT_EQ(changed.find("ELLO"), std::string::npos) << changed;

    Wait(milliseconds(1));
    EXPECT_EQ(Written(), "");
}

TEST_F(HostLoopOnPty, AToneRingsTheBellWithTheNextFrameUnlessSilenced) {
    for (Sound sound : {Sound::Bell, Sound::Silent}) {
        output_ = TerminalOutput(slave_);
        Start(sound);
        Wait(milliseconds(1));
        Written();
        bell_->ToneStarted(1165);
        bell_->ToneStarted(1165);
        Wait(milliseconds(1));
        EXPECT_EQ(Written(), sound == Sound::Bell ? "\a\a" : "");
    }
}

TEST_F(HostLoopOnPty, ATerminalTooSmallShowsTheNoticeTakesOnlyEscAndShowsThePageOnceResized) {
    host::SysResult<std::unique_ptr<ResizeWatch>> resizes = ResizeWatch::Open();
    ASSERT_TRUE(resizes.ok());
    Resize(60, 20);
    output_ = TerminalOutput(slave_);
    Start(Sound::Silent, resizes.value().get());
    PutText(0, "HELLO");
    Type("s\x1b[B\x1b");
    Wait();
    EXPECT_EQ(TakeKeys(), std::vector<uint16_t>{0x011B});
    const std::string notice = Written();
    EXPECT_NE(notice.find(TooSmallMessage(TerminalSize{60, 20})), std::string::npos) << notice;
    EXPECT_EQ(notice.find("HELLO"), std::string::npos);

    Resize(80, 25);
    raise(SIGWINCH);
    Wait(milliseconds(5));
    EXPECT_EQ(loop_->Size(), (TerminalSize{80, 25}));
    EXPECT_NE(Written().find("HELLO"), std::string::npos);
    Type("s");
    Wait();
    EXPECT_EQ(TakeKeys(), std::vector<uint16_t>{0x1F73});
}

TEST_F(HostLoopOnPty, AClosedTerminalEndsTheWait) {
    output_ = TerminalOutput(slave_);
    Start();
    Wait(milliseconds(1));
    close(master_);
    master_ = -1;
    // The program waiting on it is ended, and the loop keeps why for the run to report.
    bool waitReturned = false;
    const auto ended = pc_->DosKernel().RunProgram(ModelledProgram{[&](Machine&) {
                                                       Wait();
                                                       waitReturned = true;
                                                   }},
                                                   "WAITS.COM", "");
    ASSERT_TRUE(ended.ok());
    EXPECT_FALSE(waitReturned);
    ASSERT_TRUE(loop_->TerminalEnded().has_value());
    EXPECT_EQ(loop_->TerminalEnded()->error, 0);
}

}  // namespace
}  // namespace kestrelon
