// The devices DOS provides by name: NUL swallows what is written and reads as empty, IOCTL
// 4400h tells a device from a file, the header chain holds every device, and a host file with
// a device's name is reached only through its alias.
#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_search.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kBuffer{kScratch, 0x0400};
constexpr FarPtr kDta{kScratch, 0x0200};

class KernelDevices : public KernelTest {
  protected:
    // 3Dh or 3Ch on the path; the handle, or nothing when DOS refuses.
    std::optional<uint16_t> Open(uint16_t ax, std::string_view path) {
        Registers& r = CallWithPath(ax, path);
        if (r.Carry()) {
            return std::nullopt;
        }
        return r.ax;
    }
    Registers& Transfer(uint16_t ax, uint16_t handle, uint16_t count) {
        machine.cpu.bx = handle;
        machine.cpu.cx = count;
        machine.cpu.ds = kBuffer.segment;
        machine.cpu.dx = kBuffer.offset;
        return Call(ax);
    }
    uint16_t Information(uint16_t handle) {
        machine.cpu.bx = handle;
        Registers& r = Call(0x4400);
        EXPECT_FALSE(r.Carry());
        return r.dx;
    }
    std::vector<std::string> Listed() {
        machine.cpu.ds = kDta.segment;
        machine.cpu.dx = kDta.offset;
        Call(0x1A00);
        std::vector<std::string> names;
        for (Registers* r = &CallWithPath(0x4E00, "*.*", 0x16); !r->Carry(); r = &Call(0x4F00)) {
            names.push_back(
                machine.memory.ReadString(kDta + static_cast<uint16_t>(DtaField::Name), 13));
        }
        return names;
    }
};

// A device is named by its name in any case, with or without an extension or a trailing
// colon; a longer or shorter name, or one that only begins with a device's, names none.
TEST(DeviceNames, TheNameBeforeAnExtensionOrAColonIsADevicesInAnyCase) {
    const std::pair<std::string_view, std::optional<DosDevice>> cases[] = {
        {"CON", DosDevice::Console},  {"con.txt", DosDevice::Console},
        {"LPT1:", DosDevice::Lpt1},   {"Com4", DosDevice::Com4},
        {"PRN.", DosDevice::Printer}, {"nul.a.b", DosDevice::Null},
        {"NULL", std::nullopt},       {"NU", std::nullopt},
        {"CONSOLE", std::nullopt},    {"COM10", std::nullopt},
        {"AUXX.TXT", std::nullopt},   {"", std::nullopt},
        {":", std::nullopt},          {".CON", std::nullopt},
    };
    for (const auto& [name, device] : cases) {
        EXPECT_EQ(DeviceNamed(name), device) << name;
    }
}

TEST_F(KernelDevices, NulSwallowsWritesAndReadsAsEmptyUnderAnyDirectoryAndExtension) {
    for (const char* name : {"NUL", "nul", "NUL.TXT", "D:\\NUL", "C:nul.dat"}) {
        SCOPED_TRACE(name);
        for (uint16_t ax : {uint16_t{0x3D02}, uint16_t{0x3C00}}) {
            const std::optional<uint16_t> handle = Open(ax, name);
            ASSERT_TRUE(handle);
            Put(kBuffer, "hello");
            Registers& written = Transfer(0x4000, *handle, 5);
            EXPECT_FALSE(written.Carry());
            EXPECT_EQ(written.ax, 5) << "every byte taken";
            Registers& read = Transfer(0x3F00, *handle, 5);
            EXPECT_FALSE(read.Carry());
            EXPECT_EQ(read.ax, 0) << "end of file at once";
            EXPECT_EQ(Information(*handle) & 0x84, 0x84) << "a device, the NUL device";
            machine.cpu.bx = *handle;
            Call(0x3E00);
        }
    }
    EXPECT_TRUE(std::filesystem::is_empty(driveC.Path())) << "no host file made";
    EXPECT_TRUE(std::filesystem::is_empty(driveD.Path()));
    EXPECT_EQ(screen, "") << "nothing reached the console";
}

TEST_F(KernelDevices, DeviceInformationTellsDevicesFromFiles) {
    MakeFile("DATA.BIN", "data");
    struct Case {
        uint16_t ax;
        const char* name;
        uint16_t information;
    };
    const std::vector<Case> cases = {
        {0x3D02, "CON", 0x0093},       // a device: standard input and output, fast output
        {0x3D01, "PRN", 0x0080},       // a device without special bits
        {0x3D01, "COM3", 0x0080},      // opened without a transfer: no question yet
        {0x3D00, "DATA.BIN", 0x0042},  // a file on C:, not written yet
        {0x3D00, "D:NEW.BIN", 0x0043},
    };
    std::ofstream(driveD.Path() / "NEW.BIN") << "new";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<uint16_t> handle = Open(c.ax, c.name);
        ASSERT_TRUE(handle);
        EXPECT_EQ(Information(*handle), c.information);
    }
    const std::optional<uint16_t> written = Open(0x3D02, "DATA.BIN");
    ASSERT_TRUE(written);
    Put(kBuffer, "x");
    Transfer(0x4000, *written, 1);
    EXPECT_EQ(Information(*written), 0x0002) << "written through the handle";
    machine.cpu.bx = 0x00F0;
    Registers& bad = Call(0x4400);
    EXPECT_TRUE(bad.Carry());
    EXPECT_EQ(bad.ax, 0x06) << "invalid handle";
}

TEST_F(KernelDevices, TheHeaderChainStartsAtNulAndNamesEveryDevice) {
    std::vector<std::string> names;
    FarPtr header = DeviceHeaderOf(DosDevice::Null);
    for (int guard = 0; guard < 32 && header != FarPtr{0xFFFF, 0xFFFF}; ++guard) {
        if ((machine.memory.Read16(header + 4) & kCharacterDevice) != 0) {
            std::string name = machine.memory.ReadString(header + 0x0A, 8);
            names.push_back(name.substr(0, name.find(' ')));
        }
        header = machine.memory.ReadFarPtr(header);
    }
    EXPECT_EQ(header, (FarPtr{0xFFFF, 0xFFFF})) << "the chain ends";
    EXPECT_EQ(names, (std::vector<std::string>{"NUL", "CON", "AUX", "PRN", "COM1", "LPT1", "LPT2",
                                               "LPT3", "COM2", "COM3", "COM4"}));
}

// A device's name, whatever its case and extension, names the device: the host file of that
// name is listed by an alias, read and erased through it, and never reached by the name.
TEST_F(KernelDevices, AHostFileWithADeviceNameIsReachedOnlyThroughItsAlias) {
    struct Case {
        const char* host;
        const char* alias;
        const char* typed;  // a name that means the device
    };
    const std::vector<Case> cases = {
        {"NUL", "NUL~1", "NUL"},    {"con.txt", "CON~1.TXT", "CON.TXT"},
        {"com1", "COM1~1", "com1"}, {"Lpt2.Dat", "LPT2~1.DAT", "lpt2.dat"},
        {"prn", "PRN~1", "PRN"},    {"AUX.C", "AUX~1.C", "aux.c"},
    };
    std::vector<std::string> aliases;
    for (const Case& c : cases) {
        MakeFile(c.host, std::string("host ") + c.host);
        aliases.push_back(c.alias);
    }
    std::vector<std::string> listed = Listed();
    std::sort(listed.begin(), listed.end());
    std::sort(aliases.begin(), aliases.end());
    EXPECT_EQ(listed, aliases);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(CallWithPath(0x4300, c.typed).ax, 0x02) << "4300h: not found by the name";
        EXPECT_EQ(CallWithPath(0x4100, c.typed).ax, 0x02) << "41h: not found by the name";
        Put(FarPtr{kScratch, 0x0100}, c.typed);
        machine.cpu.es = kScratch;
        machine.cpu.di = 0x0100;
        EXPECT_EQ(CallWithPath(0x5600, c.alias).ax, 0x05) << "never renamed to the name";
        for (uint16_t ax : {uint16_t{0x3D02}, uint16_t{0x3C00}}) {
            const std::optional<uint16_t> handle = Open(ax, c.typed);
            ASSERT_TRUE(handle);
            EXPECT_NE(Information(*handle) & 0x80, 0) << "the device, not the file";
            machine.cpu.bx = *handle;
            Call(0x3E00);
        }

        const std::optional<uint16_t> file = Open(0x3D00, c.alias);
        ASSERT_TRUE(file);
        Registers& read = Transfer(0x3F00, *file, 64);
        EXPECT_EQ(machine.memory.ReadString(kBuffer, read.ax), std::string("host ") + c.host);
        EXPECT_EQ(Information(*file) & 0x80, 0) << "the alias opens the file";
        machine.cpu.bx = *file;
        Call(0x3E00);
        EXPECT_FALSE(CallWithPath(0x4100, c.alias).Carry());
        EXPECT_FALSE(std::filesystem::exists(driveC.Path() / c.host)) << "erased by the alias";
    }
}

}  // namespace
}  // namespace kestrelon::testing
