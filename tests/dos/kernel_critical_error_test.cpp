// Critical errors: a device fault in a DOS call raises INT 24h with DOS's registers, the answer
// decides (Retry repeats, Ignore and Fail fail, Abort ends the calling program), and DOS's own
// handler asks its question through the BIOS.
#include <sys/mount.h>

#include "platform/dos/dos_devices.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kTestHandler{0x6000, 0x0000};
constexpr FarPtr kHookBetween{0x5000, 0x0000};

struct Seen {
    uint16_t ax = 0;
    uint16_t di = 0;
    FarPtr bpSi;
    uint16_t callerSegment = 0;
    bool inCriticalError = false;
};

class KernelCriticalError : public KernelTest {
  protected:
    // A handler that records what it was given and answers from the list, one per call.
    void InstallHandler(std::vector<uint8_t> answers) {
        answers_ = std::move(answers);
        machine.PlaceHandler(kTestHandler, [this](Machine& m) {
            Seen s;
            s.ax = m.cpu.ax;
            s.di = m.cpu.di;
            s.bpSi = FarPtr{m.cpu.bp, m.cpu.si};
            s.callerSegment = m.Frame(1).returnAddress.segment;
            s.inCriticalError = dos->InCriticalError();
            seen.push_back(s);
            size_t index = std::min(seen.size() - 1, answers_.size() - 1);
            if (onCall) {
                onCall(seen.size());
            }
            m.cpu.ax.SetLow(answers_[index]);
        });
        machine.SetVector(0x24, kTestHandler);
    }
    void RemoveDriveD() { std::filesystem::remove_all(driveD.Path()); }

    std::vector<Seen> seen;
    std::function<void(size_t)> onCall;

  private:
    std::vector<uint8_t> answers_;
};

TEST_F(KernelCriticalError, MissingDriveDirectoryIsNotReadyWithDosRegisters) {
    InstallHandler({0x03});
    RemoveDriveD();
    Registers& r = CallWithPath(0x3B00, "D:\\");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].ax & 0x8000, 0) << "AH bit 7 clear: a disk";
    EXPECT_EQ(seen[0].ax & 0x00FF, 3) << "AL: drive D";
    EXPECT_EQ(seen[0].ax & 0x0100, 0) << "reading";
    EXPECT_EQ(seen[0].di & 0xFF, 0x02) << "not ready";
    EXPECT_EQ(seen[0].callerSegment, 0x1234) << "the DOS caller's code segment";
    EXPECT_TRUE(seen[0].inCriticalError);
    EXPECT_FALSE(dos->InCriticalError());
    EXPECT_TRUE(r.Carry()) << "Fail never reports success";
    EXPECT_EQ(r.cx, 0) << "the caller's registers are kept";
}

TEST_F(KernelCriticalError, CallerSegmentIsTheHookThatPassedTheCallOn) {
    InstallHandler({0x03});
    FarPtr dosEntry = machine.GetVector(0x21);
    machine.PlaceHandler(kHookBetween, [dosEntry](Machine& m) { m.SimulateInterrupt(dosEntry); });
    machine.SetVector(0x21, kHookBetween);
    RemoveDriveD();
    CallWithPath(0x3B00, "D:\\");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].callerSegment, kHookBetween.segment);
}

TEST_F(KernelCriticalError, RetryRepeatsTheCallAndIgnoreFailsIt) {
    InstallHandler({0x01, 0x00});
    RemoveDriveD();
    Registers& failed = CallWithPath(0x4E00, "D:\\*.*", 0x16);
    EXPECT_EQ(seen.size(), 2u) << "asked again after the retry";
    EXPECT_TRUE(failed.Carry());
    EXPECT_NE(failed.ax, 0);

    seen.clear();
    onCall = [this](size_t) { std::filesystem::create_directories(driveD.Path()); };
    std::filesystem::remove_all(driveD.Path());
    Registers& recovered = CallWithPath(0x3B00, "D:\\");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_FALSE(recovered.Carry()) << "the retried call found the drive back";
}

TEST_F(KernelCriticalError, AbortEndsTheProgramThatMadeTheCall) {
    InstallHandler({0x02});
    RemoveDriveD();
    bool reachedAfterCall = false;
    dos->RegisterProgram("FAILS.COM", ModelledProgram{[&](Machine& m) {
                             m.memory.WriteString(FarPtr{kScratch, 0}, "D:\\");
                             m.cpu.ds = kScratch;
                             m.cpu.dx = 0;
                             m.cpu.ax = 0x3B00;
                             m.Interrupt(0x21);
                             reachedAfterCall = true;
                         }});
    DosResult<ProgramExit> exit = dos->RunProgram("FAILS.COM", "");
    ASSERT_TRUE(exit.ok());
    EXPECT_EQ(exit.value().kind, ExitKind::CriticalError);
    EXPECT_FALSE(reachedAfterCall);
    EXPECT_EQ(dos->CurrentPsp(), dos->RootPsp()) << "the loader has control again";
    EXPECT_EQ(Call(0x4D00).ax.High(), 0x02) << "4Dh: ended by critical error";
}

TEST_F(KernelCriticalError, CharacterDeviceFaultPassesItsHeader) {
    InstallHandler({0x03});
    printerStatus = 0x30;  // selected, out of paper
    Put(FarPtr{kScratch, 0x0100}, "x");
    machine.cpu.bx = 4;  // PRN
    machine.cpu.cx = 1;
    machine.cpu.ds = kScratch;
    machine.cpu.dx = 0x0100;
    Registers& r = Call(0x4000);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].ax & 0x8000, 0) << "AH bit 7 set: a character device";
    EXPECT_NE(seen[0].ax & 0x0100, 0) << "writing";
    EXPECT_EQ(seen[0].di & 0xFF, 0x09) << "out of paper";
    EXPECT_EQ(seen[0].bpSi, DeviceHeaderOf(DosDevice::Printer));
    std::string name;
    for (uint16_t i = 0; i < 8; ++i) {
        name +=
            static_cast<char>(machine.memory.Read8(seen[0].bpSi + static_cast<uint16_t>(0x0A + i)));
    }
    EXPECT_EQ(name, "PRN     ");
    EXPECT_NE(machine.memory.Read16(seen[0].bpSi + 4) & 0x8000, 0);
    EXPECT_TRUE(r.Carry());
    EXPECT_EQ(printed, "");
}

// No serial port is mapped: every COM port opens, and each transfer is not ready, asked with
// the port's header, again after Retry, failed after Fail or Ignore.
TEST_F(KernelCriticalError, SerialPortsThatAreNotMappedAreNotReady) {
    const std::vector<std::pair<const char*, DosDevice>> ports = {
        {"COM1", DosDevice::Com1},
        {"com2.txt", DosDevice::Com2},
        {"D:\\COM3", DosDevice::Com3},
        {"COM4", DosDevice::Com4},
    };
    for (const auto& [name, device] : ports) {
        SCOPED_TRACE(name);
        Registers& opened = CallWithPath(0x3D02, name);
        ASSERT_FALSE(opened.Carry());
        const uint16_t handle = opened.ax;
        for (const uint16_t transfer : {uint16_t{0x4000}, uint16_t{0x3F00}}) {
            seen.clear();
            InstallHandler({0x01, 0x03});  // Retry, then Fail
            machine.cpu.bx = handle;
            machine.cpu.cx = 1;
            machine.cpu.ds = kScratch;
            machine.cpu.dx = 0x0100;
            Registers& r = Call(transfer);
            ASSERT_EQ(seen.size(), 2u) << "asked again after the retry";
            for (const Seen& s : seen) {
                EXPECT_NE(s.ax & 0x8000, 0) << "a character device";
                EXPECT_EQ((s.ax & 0x0100) != 0, transfer == 0x4000) << "writing or reading";
                EXPECT_EQ(s.di & 0xFF, 0x02) << "not ready";
                EXPECT_EQ(s.bpSi, DeviceHeaderOf(device));
            }
            EXPECT_TRUE(r.Carry());
            EXPECT_EQ(r.ax, 0x15) << "drive not ready";
        }
        seen.clear();
        InstallHandler({0x00});  // Ignore fails the transfer as well
        machine.cpu.bx = handle;
        EXPECT_TRUE(Call(0x4000).Carry());
        EXPECT_EQ(seen.size(), 1u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(driveD.Path())) << "no host file made";
}

TEST_F(KernelCriticalError, ReadOnlyFileSystemIsWriteProtect) {
    TemporaryDirectory readOnly;
    if (mount("tmpfs", readOnly.Path().c_str(), "tmpfs", MS_RDONLY, nullptr) != 0) {
        GTEST_SKIP() << "mounting a read-only file system is not allowed here";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { umount(path.c_str()); }
    } unmount{readOnly.Path().string()};
    DriveConfig config;
    config.roots['C'] = readOnly.Path().string();
    config.workingDirectory = readOnly.Path().string();
    Dos readOnlyDos(machine, config, clock);
    readOnlyDos.Install();
    InstallHandler({0x03});
    Registers& r = CallWithPath(0x3C00, "NEW.TXT", 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].di & 0xFF, 0x00) << "write protect";
    EXPECT_NE(seen[0].ax & 0x0100, 0) << "writing";
    EXPECT_EQ(seen[0].ax & 0xFF, 2) << "drive C";
    EXPECT_TRUE(r.Carry());
}

TEST_F(KernelCriticalError, DosOwnHandlerAsksAtTheCursorAndReadsTheAnswer) {
    RemoveDriveD();
    TypeKeys("xri");  // x is no answer; r retries; i fails the call
    Registers& r = CallWithPath(0x3B00, "D:\\");
    EXPECT_EQ(screen,
              "Not ready reading drive D\r\nAbort, Retry, Ignore, Fail?r\r\n"
              "Not ready reading drive D\r\nAbort, Retry, Ignore, Fail?i\r\n");
    EXPECT_TRUE(r.Carry());
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace kestrelon::testing
