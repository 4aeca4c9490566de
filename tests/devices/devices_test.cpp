#include <gtest/gtest.h>

#include <vector>

#include "platform/busy_wait.h"
#include "platform/devices/keyboard_controller.h"
#include "platform/devices/printer_port.h"
#include "platform/devices/speaker.h"
#include "platform/devices/system_control_port.h"
#include "platform/devices/video_adapter.h"
#include "platform/machine.h"
#include "tests/support/recording_printer.h"

namespace kestrelon {
namespace {

TEST(Crtc, RegistersKeepTheirImplementedBitsAndTypedFieldsReadThem) {
    Machine machine;
    VideoAdapter video(machine, Adapter::Colour);
    auto write = [&](uint8_t reg, uint8_t value) {
        machine.Out(0x3D4, reg);
        machine.Out(0x3D5, value);
    };
    write(0x0A, 0xEB);  // only 7 bits: cursor off (bit 5), start line 0Bh
    write(0x0B, 0xEC);
    write(0x0C, 0xFF);
    write(0x0D, 0x34);
    write(0x0E, 0x07);
    write(0x0F, 0xD0);
    write(0x10, 0x55);  // light pen: read only
    EXPECT_EQ(video.Crtc().Get(CrtcRegister::CursorStart), 0x6B);
    EXPECT_EQ(video.Crtc().CursorStartLine(), 0x0B);
    EXPECT_EQ(video.Crtc().CursorModeBits(), CursorMode::BlinkSlow);
    EXPECT_EQ(video.Crtc().CursorEndLine(), 0x0C);
    EXPECT_EQ(video.Crtc().StartAddress(), 0x3F34);
    EXPECT_EQ(video.Crtc().CursorAddress(), 0x07D0);
    EXPECT_EQ(video.Crtc().Get(CrtcRegister::LightPenHigh), 0x00);
    machine.Out(0x3D4, 0x0E);
    EXPECT_EQ(machine.In(0x3D5), 0x07);
    EXPECT_EQ(machine.In(0x3B5), 0xFF) << "no monochrome adapter on the bus";
}

TEST(VideoAdapter, ModeControlDecidesWhatTheRendererShows) {
    Machine machine;
    VideoAdapter colour(machine, Adapter::Colour);
    machine.Out(0x3D8, 0x29);
    AdapterState state = colour.State();
    EXPECT_TRUE(state.displayEnabled);
    EXPECT_TRUE(state.blinkEnabled);
    EXPECT_EQ(state.kind, DisplayKind::Text);
    EXPECT_EQ(state.columns, 80);
    machine.Out(0x3D8, 0x25);  // display off, blink on, 80 columns
    EXPECT_FALSE(colour.State().displayEnabled);
    machine.Out(0x3D8, 0x0A);
    EXPECT_EQ(colour.State().kind, DisplayKind::Graphics);
    EXPECT_FALSE(colour.State().blinkEnabled);
    machine.Out(0x3D8, 0x28);
    EXPECT_EQ(colour.State().columns, 40);

    Machine other;
    VideoAdapter mono(other, Adapter::Monochrome);
    other.Out(0x3B8, 0x08);
    EXPECT_EQ(mono.State().videoSegment, 0xB000);
    EXPECT_EQ(mono.State().columns, 80);
    EXPECT_TRUE(mono.State().displayEnabled);
}

TEST(VideoAdapter, RetraceBitRisesAndFallsWithTheClockSoAWaitLoopEnds) {
    Machine machine;
    VideoAdapter video(machine, Adapter::Colour);
    machine.AdvanceTo(Nanoseconds{16'000'000});  // inside the first frame's retrace
    // Wait while in retrace, then until the next one starts, as a program does.
    int reads = 0;
    while (machine.In(0x3DA) & 0x08) {
        ++reads;
    }
    Nanoseconds retraceEnded = machine.Now();
    while (!(machine.In(0x3DA) & 0x08)) {
        ++reads;
    }
    EXPECT_GE(retraceEnded, kFrameTime);
    EXPECT_GE(machine.Now(), 2 * kFrameTime - kVerticalRetraceTime);
    EXPECT_LT(machine.Now(), 2 * kFrameTime - kVerticalRetraceTime + Nanoseconds{2'000});
    EXPECT_LT(reads, 17'000);
    EXPECT_EQ(machine.In(0x3DA) & 0x01, 0x01) << "display inactive during retrace";

    // Between retraces bit 0 still toggles with the lines.
    EXPECT_EQ(VideoAdapter::StatusAt(Nanoseconds{1'000}), 0x00);
    EXPECT_EQ(VideoAdapter::StatusAt(Nanoseconds{60'000}), 0x01);
}

// The status port as the adapter answers it, but without telling the machine when it changes:
// a polling loop makes every read.
class PlainStatus : public PortDevice {
  public:
    explicit PlainStatus(Machine& machine) : machine_(machine) { machine.ConnectPort(0x3DA, this); }
    uint8_t In(uint16_t) override { return VideoAdapter::StatusAt(machine_.Now()); }
    void Out(uint16_t, uint8_t) override {}

  private:
    Machine& machine_;
};

// The adapter, counting the reads that reach it.
class CountingAdapter : public VideoAdapter {
  public:
    explicit CountingAdapter(Machine& machine) : VideoAdapter(machine, Adapter::Colour) {}
    uint8_t In(uint16_t port) override {
        ++reads;
        return VideoAdapter::In(port);
    }
    int reads = 0;
};

struct Wait {
    uint8_t mask;
    uint8_t want;
    int limit;
};

// What a program sees of its waits: the answer that ended each and the clock then, and the
// times of the timer ticks taken meanwhile.
struct Seen {
    std::vector<std::pair<uint8_t, int64_t>> ends;
    std::vector<int64_t> ticks;
};

template <typename Poll>
Seen RunWaits(Machine& machine, const std::vector<Wait>& waits, Poll poll) {
    Seen seen;
    const FarPtr timer{0xF000, 0x0100};
    machine.PlaceHandler(timer, [&seen](Machine& m) {
        seen.ticks.push_back(m.Now().count());
        m.Out(kPicCommandPort, kPicEndOfInterrupt);
    });
    machine.SetVector(8, timer);
    machine.EnableInterrupts();
    machine.AdvanceTo(Nanoseconds{3'000'123});  // mid-frame, off the read grid
    for (const Wait& wait : waits) {
        const uint8_t value = poll(machine, wait);
        seen.ends.emplace_back(value, machine.Now().count());
    }
    return seen;
}

TEST(VideoAdapter, APolledWaitEndsAsTheLoopReadByReadWouldWithoutMakingTheReads) {
    std::vector<Wait> waits;
    for (int frame = 0; frame < 8;
         ++frame) {  // the shell's retrace waits: out of one, into the next
        waits.push_back({0x08, 0x00, 100'000});
        waits.push_back({0x08, 0x08, 100'000});
    }
    for (int line = 0; line < 3; ++line) {  // waits for the lines' retraces
        waits.push_back({0x01, 0x00, 100'000});
        waits.push_back({0x01, 0x01, 100'000});
    }
    waits.push_back({0x09, 0x00, 100'000});  // both bits
    waits.push_back({0x08, 0x08, 1'000});    // cut short: 4 ms of reads, no retrace
    waits.push_back({0x80, 0x80, 500});      // a bit that never sets: every read made
    waits.push_back({0x08, 0x08, 0});

    Machine loopMachine;
    PlainStatus plain(loopMachine);
    const Seen byLoop = RunWaits(loopMachine, waits, [](Machine& m, const Wait& wait) {
        uint8_t value = 0xFF;
        for (int i = 0; i < wait.limit; ++i) {
            value = m.In(0x3DA);
            if ((value & wait.mask) == wait.want) {
                break;
            }
        }
        return value;
    });
    Machine pollMachine;
    CountingAdapter adapter(pollMachine);
    const Seen byPoll = RunWaits(pollMachine, waits, [](Machine& m, const Wait& wait) {
        return m.PollPort(0x3DA, wait.mask, wait.want, wait.limit);
    });

    EXPECT_EQ(byPoll.ends, byLoop.ends);
    EXPECT_EQ(byPoll.ticks, byLoop.ticks);
    ASSERT_EQ(byLoop.ticks.size(), 2u);
    EXPECT_LT(adapter.reads, 700) << "the never-set bit's 500 reads and about two a wait";
}

struct Bus {
    Machine machine;
    Speaker speaker{machine};
    KeyboardController keyboard{machine};
    SystemControlPort control{machine, speaker, keyboard};

    // A tone as the system sounds one: channel 2 square wave, speaker on, a busy-wait, off.
    void Tone(uint16_t divisor, uint32_t count, int waits = 1) {
        machine.Out(0x43, 0xB6);
        machine.Out(0x42, static_cast<uint8_t>(divisor));
        machine.Out(0x42, static_cast<uint8_t>(divisor >> 8));
        uint8_t kept = machine.In(0x61);
        machine.Out(0x61, static_cast<uint8_t>(kept | 0x03));
        for (int i = 0; i < waits; ++i) {
            BusyWait(machine, count);
        }
        machine.Out(0x61, kept);
    }
};

class CountingSink : public ToneSink {
  public:
    void ToneStarted(uint32_t frequencyHz) override { started.push_back(frequencyHz); }
    void ToneEnded(const ToneRecord& tone) override { ended.push_back(tone.lengthMs); }
    std::vector<uint32_t> started;
    std::vector<uint32_t> ended;
};

TEST(Speaker, TonesAreLoggedWithFrequencyAndLengthInTheRatio2To1To16) {
    Bus bus;
    CountingSink sink;
    bus.speaker.SetSink(&sink);
    bus.Tone(0x0400, 0x4000);     // standard
    bus.Tone(0x0200, 0x2000);     // short high
    bus.Tone(0x0400, 0xFFFE, 2);  // long
    const std::vector<ToneRecord>& tones = bus.speaker.Tones();
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].frequencyHz, 1165u);
    EXPECT_EQ(tones[1].frequencyHz, 2330u);
    EXPECT_EQ(tones[0].lengthMs, 60u);
    EXPECT_EQ(tones[1].lengthMs, 30u);
    EXPECT_EQ(tones[2].lengthMs, 480u);
    EXPECT_EQ(tones[0].length, 2 * tones[1].length);
    EXPECT_NEAR(
        static_cast<double>(tones[2].length.count()) / static_cast<double>(tones[1].length.count()),
        16.0, 0.001);
    EXPECT_EQ(sink.started, (std::vector<uint32_t>{1165, 2330, 1165}));
    EXPECT_EQ(sink.ended, (std::vector<uint32_t>{60, 30, 480}));
}

TEST(Speaker, ToneNeedsGateAndDataAndEndsWhenEitherClears) {
    Bus bus;
    bus.machine.Out(0x61, 0x01);
    bus.machine.Out(0x61, 0x02);
    EXPECT_FALSE(bus.speaker.Sounding());
    bus.machine.Out(0x61, 0x03);
    EXPECT_TRUE(bus.speaker.Sounding());
    bus.machine.Advance(Nanoseconds{5'000'000});
    bus.machine.Out(0x61, 0x02);
    ASSERT_EQ(bus.speaker.Tones().size(), 1u);
    EXPECT_EQ(bus.speaker.Tones()[0].lengthMs, 5u);
    EXPECT_EQ(bus.speaker.Tones()[0].divisor, 0x10000u) << "an unloaded count is 65536";
}

TEST(BusyWait, TakesInterruptsThatFallDueAndNeedsNoHost) {
    Bus bus;
    int ticks = 0;
    bus.machine.PlaceHandler(FarPtr{0xF000, 0x100}, [&](Machine& m) {
        ++ticks;
        m.Out(0x20, 0x20);
    });
    bus.machine.SetVector(0x08, FarPtr{0xF000, 0x100});
    bus.machine.EnableInterrupts();
    BusyWait(bus.machine, 0xFFFE);  // 240 ms: four ticks
    EXPECT_EQ(ticks, 4);
    EXPECT_GE(bus.machine.Now(), Nanoseconds{239'992'675});  // FFFEh iterations at 60 ms a 4000h
}

TEST(KeyboardController, CodeStaysLatchedUntilAcknowledgedThenTheNextRaisesIrq1) {
    Bus bus;
    std::vector<uint8_t> seen;
    bus.machine.PlaceHandler(FarPtr{0xF000, 0x200}, [&](Machine& m) {
        seen.push_back(m.In(0x60));
        seen.push_back(m.In(0x60));  // reading again does not consume it
        EXPECT_EQ(m.In(0x64) & 0x01, 0x01);
        uint8_t control = m.In(0x61);
        m.Out(0x61, static_cast<uint8_t>(control | 0x80));
        m.Out(0x61, control);
        m.Out(0x20, 0x20);
    });
    bus.machine.SetVector(0x09, FarPtr{0xF000, 0x200});
    const uint8_t codes[] = {0x1D, 0x52};
    bus.keyboard.PushScanCodes(codes);
    EXPECT_EQ(bus.keyboard.QueuedCount(), 1u);
    bus.machine.DeliverPendingInterrupts();
    EXPECT_TRUE(seen.empty()) << "IF clear";
    bus.machine.EnableInterrupts();
    bus.machine.DeliverPendingInterrupts();
    EXPECT_EQ(seen, (std::vector<uint8_t>{0x1D, 0x1D, 0x52, 0x52}));
    EXPECT_FALSE(bus.keyboard.HasLatchedCode());
    EXPECT_EQ(bus.machine.In(0x64) & 0x01, 0x00);
    EXPECT_EQ(bus.machine.In(0x60), 0x52) << "the port keeps the last code";
}

using FixedPrinter = testing_support::RecordingPrinter;

TEST(PrinterPort, StrobeHandsTheByteOverAndStatusShowsTheAnswer) {
    struct Case {
        PrinterStatus answer;
        uint8_t status;
    };
    for (Case c : {Case{PrinterStatus::Ok, 0xD8}, Case{PrinterStatus::NotReady, 0x40},
                   Case{PrinterStatus::OutOfPaper, 0x70}, Case{PrinterStatus::Error, 0xD0}}) {
        Machine machine;
        FixedPrinter sink(c.answer);
        PrinterPort port(machine, 0x378, &sink);
        machine.Out(0x378, 0x41);
        machine.Out(0x37A, 0x0C);
        EXPECT_TRUE(sink.bytes.empty()) << "no strobe yet";
        machine.Out(0x37A, 0x0D);
        machine.Out(0x37A, 0x0C);
        EXPECT_EQ(sink.bytes, std::vector<uint8_t>{0x41});
        EXPECT_EQ(machine.In(0x379), c.status);
    }
    Machine machine;
    PrinterPort empty(machine, 0x278, nullptr);
    machine.Out(0x27A, 0x0D);
    EXPECT_EQ(machine.In(0x279), 0x40) << "no printer: busy, deselected, error";
}

}  // namespace
}  // namespace kestrelon
