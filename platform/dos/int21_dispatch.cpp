// INT 21h: the table of DOS functions by AH. Each entry only translates registers: it decodes
// them, calls a typed function of the kernel, and sets carry and AX (and the other result
// registers) from what it returns.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_layout.h"
#include "platform/dos/find_data_record.h"
#include "platform/dos/parse_filename.h"

namespace kestrelon {

namespace {

// Bounds ReadPath and ParseName alike. ReadPath takes a string that fills all 128 bytes as one
// without its zero, so the longest path it accepts has 127 characters.
constexpr uint16_t kLongestPath = 128;  // bytes read for an ASCIIZ path
// Size of the buffer a program gives 47h; CurrentDirectory keeps one byte of it for the
// terminating zero.
constexpr uint16_t kCurrentDirectoryBuffer = 64;
// AX of a failed 36h. That function reports failure by this value and not by carry.
constexpr uint16_t kInvalidDriveSpace = 0xFFFF;
constexpr uint8_t kDosMajor = 5;
constexpr uint8_t kDosMinor = 0;
// AL of 2Bh and 2Dh when the clock does not answer ClockChange::Done; these two calls leave carry
// alone.
constexpr uint8_t kClockRefused = 0xFF;

using Entry = void (*)(Dos&, Registers&);

// A row of kFunctions: the value of AH and the function that serves it. BuildTable spreads the
// rows over a table indexed by AH.
struct Function {
    uint8_t number;
    Entry entry;
};

// Overwrites AX, so a caller that wants AX kept passes the register back in, as FreeMemory does.
void Succeed(Registers& cpu, uint16_t ax) {
    cpu.SetCarry(false);
    cpu.ax = ax;
}

// Besides carry and AX, the code goes into the kernel's error record, which 59h reads back later.
// Taking a plain number lets memory errors and kBadStructureLength through as well as DosError
// values.
void Fail(Dos& dos, Registers& cpu, uint16_t code) {
    cpu.SetCarry(true);
    cpu.ax = code;
    dos.RecordError(static_cast<DosError>(code));
}

void Fail(Dos& dos, Registers& cpu, DosError error) {
    Fail(dos, cpu, static_cast<uint16_t>(error));
}

// Sets carry and AX from a failed result; true when the result holds a value.
template <typename T>
bool Check(Dos& dos, Registers& cpu, const DosResult<T>& result) {
    // Success clears carry and leaves AX as it was: the caller then puts its value, or 0, into AX.
    // Register results must therefore be set after this test, not before it.
    if (result.ok()) {
        cpu.SetCarry(false);
        return true;
    }
    Fail(dos, cpu, result.error().error);
    return false;
}

// An ASCIIZ path; a path without its zero within the longest DOS takes is not found.
std::optional<std::string> ReadPath(Dos& dos, Registers& cpu, FarPtr at) {
    const Memory& memory = dos.GetMachine().memory;
    std::string path = memory.ReadString(at, kLongestPath);
    // The read stops at the limit, so a size of 128 means no zero was met, while 127 characters
    // still pass. The failure is already in the registers here; callers just return on an empty
    // optional.
    if (path.size() >= kLongestPath) {
        Fail(dos, cpu, DosError::PathNotFound);
        return std::nullopt;
    }
    return path;
}

// The shared shape of the calls on one path at `at`. `call` may return a DosResult of any type, as
// its value is not used: success is AX = 0. With an unreadable path `call` never runs, and AX
// holds the error from ReadPath.
template <typename Call>
void PathCall(Dos& dos, Registers& cpu, FarPtr at, Call call) {
    if (std::optional<std::string> path = ReadPath(dos, cpu, at)) {
        auto result = call(*path);
        if (Check(dos, cpu, result)) {
            cpu.ax = 0;
        }
    }
}

// Serves 48h and 4Ah, whose results have the same form: the block's segment in AX, or the error.
void MemoryResult(Dos& dos, Registers& cpu, const ArenaResult& result) {
    if (result.ok()) {
        Succeed(cpu, result.value().segment);
        return;
    }
    const ArenaFailure& failure = result.error();
    Fail(dos, cpu, static_cast<uint16_t>(failure.error));
    // For lack of memory BX also returns the largest size that could be had. Programs count on
    // this: they ask for FFFFh paragraphs, expect the failure, then ask again with the BX they
    // got. Other errors leave BX alone.
    if (failure.error == MemoryError::InsufficientMemory) {
        cpu.bx = failure.largest;
    }
}

// --- Program end -------------------------------------------------------------------------

void Terminate(Dos& dos, Registers&) {
    // 00h has no register for an exit code, so the code is 0 whatever AL holds.
    dos.EndProgram(ProgramExit{0, ExitKind::Normal});
}

void ExitWithCode(Dos& dos, Registers& cpu) {
    dos.EndProgram(ProgramExit{cpu.ax.Low(), ExitKind::Normal});
}

// AL is the exit code, DX the number of paragraphs that stay allocated to the program.
void KeepResident(Dos& dos, Registers& cpu) {
    dos.KeepResident(cpu.ax.Low(), cpu.dx);
}

void ReturnCode(Dos& dos, Registers& cpu) {
    ProgramExit exit = dos.TakeReturnCode();
    // The kind of exit goes to AH and the code to AL: a kind numbered 3 with code 5 gives AX =
    // 0305h.
    Succeed(cpu, static_cast<uint16_t>((static_cast<uint8_t>(exit.kind) << 8) | exit.code));
}

void Execute(Dos& dos, Registers& cpu) {
    // AL = 00h, load and run, is the one subfunction accepted; it is tested before the path is
    // read, so another AL fails as an invalid function whatever DS:DX holds.
    if (cpu.ax.Low() != 0x00) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return;
    }
    std::optional<std::string> path = ReadPath(dos, cpu, cpu.DsDx());
    if (!path) {
        return;
    }
    DosResult<ProgramExit> result = dos.Execute(*path, cpu.EsBx());
    // The child's exit is not put into registers here; a program asks for it with 4Dh.
    if (Check(dos, cpu, result)) {
        cpu.ax = 0;
    }
}

// --- Console -----------------------------------------------------------------------------

void ReadWithEcho(Dos& dos, Registers& cpu) {
    cpu.ax.SetLow(dos.ReadCharacter(Echo::On, BreakCheck::On));
}

void WriteCharacter(Dos& dos, Registers& cpu) {
    // AL ends up holding the character written, as DOS leaves it. DirectConsole relies on this
    // function for its output half too.
    dos.WriteCharacter(cpu.dx.Low());
    cpu.ax.SetLow(cpu.dx.Low());
}

void DirectConsole(Dos& dos, Registers& cpu) {
    // DL = FFh asks for input, so the character FFh itself cannot be written through 06h.
    if (cpu.dx.Low() != 0xFF) {
        WriteCharacter(dos, cpu);
        return;
    }
    std::optional<uint8_t> character = dos.PollCharacter();
    // The zero flag, not AL, tells whether there was a character: with none, ZF is set and AL is
    // 0; a real zero byte gives AL = 0 with ZF clear. This call does not wait.
    cpu.Set(Flag::Zero, !character);
    cpu.ax.SetLow(character.value_or(0));
}

// 07h reads with neither echo nor break check; 08h below differs from it just in checking for
// break, and 01h above adds the echo.
void ReadRaw(Dos& dos, Registers& cpu) {
    cpu.ax.SetLow(dos.ReadCharacter(Echo::Off, BreakCheck::Off));
}

void ReadWithoutEcho(Dos& dos, Registers& cpu) {
    cpu.ax.SetLow(dos.ReadCharacter(Echo::Off, BreakCheck::On));
}

void WriteString(Dos& dos, Registers& cpu) {
    dos.WriteDollarString(cpu.DsDx());
    // DOS leaves the terminator in AL after 09h.
    cpu.ax.SetLow('$');
}

void ReadLine(Dos& dos, Registers& cpu) {
    dos.ReadLine(cpu.DsDx());
}

void InputStatus(Dos& dos, Registers& cpu) {
    cpu.ax.SetLow(dos.InputReady() ? 0xFF : 0x00);
}

// --- Drives, DTA, vectors, parsing, clock, version ---------------------------------------

void SelectDisk(Dos& dos, Registers& cpu) {
    cpu.ax.SetLow(dos.SelectDrive(cpu.dx.Low()));
}

void CurrentDisk(Dos& dos, Registers& cpu) {
    cpu.ax.SetLow(dos.CurrentDrive());
}

void SetDta(Dos& dos, Registers& cpu) {
    dos.SetDta(cpu.DsDx());
}

void GetDta(Dos& dos, Registers& cpu) {
    cpu.es = dos.Dta().segment;
    cpu.bx = dos.Dta().offset;
}

// Interrupt vectors belong to the machine, not the kernel, so 25h and 35h go straight to it; AL is
// the interrupt number.
void SetVector(Dos& dos, Registers& cpu) {
    dos.GetMachine().SetVector(cpu.ax.Low(), cpu.DsDx());
}

void GetVector(Dos& dos, Registers& cpu) {
    FarPtr vector = dos.GetMachine().GetVector(cpu.ax.Low());
    cpu.es = vector.segment;
    cpu.bx = vector.offset;
}

void ParseName(Dos& dos, Registers& cpu) {
    Memory& memory = dos.GetMachine().memory;
    std::string text;
    // The text ends at a zero or a carriage return, since a command tail ends in the latter, and
    // otherwise after 128 characters. Unlike in ReadPath, a missing end is no error here.
    for (uint16_t i = 0; i < kLongestPath; ++i) {
        char c = static_cast<char>(memory.Read8(cpu.DsSi() + i));
        if (c == '\0' || c == '\r') {
            break;
        }
        text += c;
    }
    FcbBytes before{};
    // The FCB is read before it is written because the option bits in AL can tell the parser to
    // leave the drive, name or extension already there when the text gives none.
    memory.ReadBlock(cpu.EsDi(), before);
    ParsedFileName result = ParseFileName(text, cpu.ax.Low(), before, [&dos](uint8_t drive) {
        // The parser counts drives from 1 (A = 1), IsValidDrive from 0.
        return dos.Files().IsValidDrive(static_cast<uint8_t>(drive - 1));
    });
    memory.WriteBlock(cpu.EsDi(), result.fcb);
    // SI moves past the text used, so that the program can parse the next name from there: SI =
    // 0082h with 7 characters consumed becomes 0089h. DS stays.
    cpu.si = static_cast<uint16_t>(cpu.si + result.consumed);
    cpu.ax.SetLow(static_cast<uint8_t>(result.status));
}

void GetDate(Dos& dos, Registers& cpu) {
    // One reading of the clock serves the date and the weekday, so the two cannot disagree across
    // midnight.
    LocalDateTime now = dos.Clock().Now();
    cpu.cx = now.year;
    cpu.dx.SetHigh(now.month);
    cpu.dx.SetLow(now.day);
    cpu.ax.SetLow(DosClock::DayOfWeek(now));
}

void SetDate(Dos& dos, Registers& cpu) {
    ClockChange change = dos.Clock().SetDate(cpu.cx, cpu.dx.High(), cpu.dx.Low());
    cpu.ax.SetLow(change == ClockChange::Done ? 0x00 : kClockRefused);
}

void GetTime(Dos& dos, Registers& cpu) {
    LocalDateTime now = dos.Clock().Now();
    cpu.cx.SetHigh(now.hour);
    cpu.cx.SetLow(now.minute);
    cpu.dx.SetHigh(now.second);
    cpu.dx.SetLow(now.hundredths);
}

void SetTime(Dos& dos, Registers& cpu) {
    // CH is the hour, CL the minute, DH the second and DL the hundredths, the layout GetTime
    // returns. Range checking is left to the clock, whose refusal becomes AL = FFh.
    ClockChange change =
        dos.Clock().SetTime(cpu.cx.High(), cpu.cx.Low(), cpu.dx.High(), cpu.dx.Low());
    cpu.ax.SetLow(change == ClockChange::Done ? 0x00 : kClockRefused);
}

constexpr uint16_t kBadStructureLength = 0x18;  // a record shorter than the call fills
// The most a 32-bit field of the 7303h record can hold.
constexpr uint64_t kLargestCount = 0xFFFFFFFF;

// The drive of a root path "X:\" or "X:" (0 = A); nothing for any other text.
std::optional<uint8_t> DriveOfRoot(std::string_view root) {
    // The size is tested first, so that root[1] and root[2] are not read past the end of a short
    // text. "C:" and "C:\" pass; "C", "C:/" and "C:\DOS" do not.
    if (root.size() < 2 || root.size() > 3 || root[1] != ':' ||
        (root.size() == 3 && root[2] != '\\')) {
        return std::nullopt;
    }
    // Clearing bit 5 makes a small letter a capital: 'c' is 63h and becomes 43h, 'C', so "c:\"
    // gives 2. The range test after it refuses whatever was not a letter.
    const auto letter = static_cast<char>(root[0] & 0xDF);
    if (letter < 'A' || letter > 'Z') {
        return std::nullopt;
    }
    return static_cast<uint8_t>(letter - 'A');
}

// 7303h, DOS 7's free space of a drive in 32-bit counts (DS:DX "C:\", ES:DI the record of CX
// bytes): the figures that 36h's 16-bit registers cannot hold. A count past 32 bits doubles
// the cluster until it fits, as 36h does at 16 bits.
void ExtendedFreeSpace(Dos& dos, Registers& cpu) {
    namespace record = dos::free_space_record;
    std::optional<std::string> root = ReadPath(dos, cpu, cpu.DsDx());
    if (!root) {
        return;
    }
    // CX is the room the program offers at ES:DI. The test comes before the first write, so a
    // record too short is left untouched.
    if (cpu.cx < record::kRecordSize) {
        Fail(dos, cpu, kBadStructureLength);
        return;
    }
    std::optional<uint8_t> drive = DriveOfRoot(*root);
    if (!drive) {
        Fail(dos, cpu, DosError::InvalidDrive);
        return;
    }
    // DriveOfRoot counts from 0, FreeSpace from 1: "C:\" gives 2 and is asked for as 3.
    DosResult<DiskSpace> space = dos.FreeSpace(static_cast<uint8_t>(*drive + 1));
    if (!Check(dos, cpu, space)) {
        return;
    }
    // A cluster of at least one sector keeps the sector counts below, which are products with this
    // number, from coming out as zero.
    uint64_t sectorsPerCluster = std::max<uint64_t>(space.value().sectorsPerCluster, 1);
    uint64_t total = space.value().totalClusters;
    // More free clusters than there are in all would confuse a program that works out the used
    // space as total less free.
    uint64_t free = std::min(space.value().freeClusters, total);
    // Doubling the cluster while halving the counts keeps the size about the same: 6,000,000,000
    // clusters of 8 sectors become 3,000,000,000 of 16. An odd count loses half a new cluster. The
    // second condition keeps the cluster size itself within 32 bits.
    while (total > kLargestCount && sectorsPerCluster <= kLargestCount / 2) {
        sectorsPerCluster *= 2;
        total /= 2;
        free /= 2;
    }
    auto clamp = [](uint64_t value) {
        return static_cast<uint32_t>(std::min(value, kLargestCount));
    };
    Memory& memory = dos.GetMachine().memory;
    const FarPtr at = cpu.EsDi();
    // Writes a little-endian double word as two words, low word first. A value too large is pinned
    // at FFFFFFFFh and not cut to its low bits: 3,000,000,000 clusters of 16 sectors are
    // 48,000,000,000 sectors and are stored as FFFFFFFFh.
    auto put32 = [&](uint16_t offset, uint64_t value) {
        const uint32_t word = clamp(value);
        memory.Write16(at + offset, static_cast<uint16_t>(word & 0xFFFF));
        memory.Write16(at + static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(word >> 16));
    };
    memory.Write16(at + record::kSize, record::kRecordSize);
    memory.Write16(at + record::kVersion, 0);
    put32(record::kSectorsPerCluster, sectorsPerCluster);
    put32(record::kBytesPerSector, space.value().bytesPerSector);
    put32(record::kFreeClusters, free);
    put32(record::kTotalClusters, total);
    // Both products are formed in 64 bits from the adjusted figures and clamped afterwards by
    // put32, so the sector counts can reach the limit while the cluster counts are still exact.
    put32(record::kFreeSectors, free * sectorsPerCluster);
    put32(record::kTotalSectors, total * sectorsPerCluster);
    put32(record::kFreeUnits, free);
    put32(record::kTotalUnits, total);
    cpu.ax = 0;
}

// 73h: DOS 7's drive functions; only 03h is kept.
void ExtendedDriveFunctions(Dos& dos, Registers& cpu) {
    if (cpu.ax.Low() != 0x03) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return;
    }
    ExtendedFreeSpace(dos, cpu);
}

void Version(Dos&, Registers& cpu) {
    // The major number is in the low byte, so version 5.0 reads as AX = 0005h. BX and CX would
    // hold the maker's and serial numbers, given as zero.
    cpu.ax.SetLow(kDosMajor);
    cpu.ax.SetHigh(kDosMinor);
    cpu.bx = 0;
    cpu.cx = 0;
}

// Listed under both 51h and 62h, which return the same segment in BX.
void GetPsp(Dos& dos, Registers& cpu) {
    cpu.bx = dos.CurrentPsp();
}

void FreeSpace(Dos& dos, Registers& cpu) {
    DosResult<DiskSpace> space = dos.FreeSpace(cpu.dx.Low());
    // Failure bypasses Fail: carry is left alone and this function records nothing for 59h.
    if (!space.ok()) {
        cpu.ax = kInvalidDriveSpace;
        return;
    }
    // DOS reports 16-bit figures: grow the cluster until the counts fit, then clamp.
    uint64_t bytesPerSector = space.value().bytesPerSector;
    uint64_t sectorsPerCluster = space.value().sectorsPerCluster;
    uint64_t total = space.value().totalClusters;
    uint64_t free = space.value().freeClusters;
    // 300,000 clusters of 8 sectors take three rounds: 150,000 of 16, 75,000 of 32, then 37,500 of
    // 64, which fits. The cluster stops growing at 8000h sectors, the largest power of two in 16
    // bits; a total still too large then becomes FFFFh in the clamp.
    while (total > 0xFFFF && sectorsPerCluster * 2 <= 0x8000) {
        sectorsPerCluster *= 2;
        total /= 2;
        free /= 2;
    }
    auto clamp = [](uint64_t value) {
        return static_cast<uint16_t>(std::min<uint64_t>(value, 0xFFFF));
    };
    cpu.ax = clamp(sectorsPerCluster);
    cpu.bx = clamp(free);
    cpu.cx = clamp(bytesPerSector);
    cpu.dx = clamp(total);
}

// --- Directories and files ---------------------------------------------------------------

void MakeDirectory(Dos& dos, Registers& cpu) {
    PathCall(dos, cpu, cpu.DsDx(),
             [&dos](const std::string& path) { return dos.MakeDirectory(path); });
}

void RemoveDirectory(Dos& dos, Registers& cpu) {
    PathCall(dos, cpu, cpu.DsDx(),
             [&dos](const std::string& path) { return dos.RemoveDirectory(path); });
}

void ChangeDirectory(Dos& dos, Registers& cpu) {
    PathCall(dos, cpu, cpu.DsDx(),
             [&dos](const std::string& path) { return dos.ChangeDirectory(path); });
}

void DeleteFile(Dos& dos, Registers& cpu) {
    PathCall(dos, cpu, cpu.DsDx(),
             [&dos](const std::string& path) { return dos.DeleteFile(path); });
}

void CurrentDirectory(Dos& dos, Registers& cpu) {
    DosResult<std::string> directory = dos.CurrentDirectory(cpu.dx.Low());
    if (!Check(dos, cpu, directory)) {
        return;
    }
    // A longer directory is cut to 63 characters without an error, so that text and zero stay
    // within the 64 bytes at DS:SI.
    std::string text = directory.value().substr(0, kCurrentDirectoryBuffer - 1);
    dos.GetMachine().memory.WriteString(cpu.DsSi(), text);
    // DOS leaves 0100h in AX after a successful 47h.
    cpu.ax = 0x0100;
}

void CreateFile(Dos& dos, Registers& cpu) {
    if (std::optional<std::string> path = ReadPath(dos, cpu, cpu.DsDx())) {
        // CL carries the attributes for the new file; CH is ignored.
        DosResult<uint16_t> handle = dos.CreateFile(*path, cpu.cx.Low());
        if (Check(dos, cpu, handle)) {
            cpu.ax = handle.value();
        }
    }
}

// The registers are those of CreateFile and only the kernel's function differs, so a change to the
// register handling of one belongs in the other.
void CreateNewFile(Dos& dos, Registers& cpu) {
    if (std::optional<std::string> path = ReadPath(dos, cpu, cpu.DsDx())) {
        DosResult<uint16_t> handle = dos.CreateNewFile(*path, cpu.cx.Low());
        if (Check(dos, cpu, handle)) {
            cpu.ax = handle.value();
        }
    }
}

// 5Ah: DS:DX the directory, ending in '\', with room after it for the name DOS writes there.
void CreateTemporaryFile(Dos& dos, Registers& cpu) {
    if (std::optional<std::string> directory = ReadPath(dos, cpu, cpu.DsDx())) {
        DosResult<TemporaryHandle> made = dos.CreateTemporaryFile(*directory, cpu.cx.Low());
        if (Check(dos, cpu, made)) {
            // The full path goes over the directory the program passed, at the same DS:DX. On
            // failure the buffer is not written here.
            dos.GetMachine().memory.WriteString(cpu.DsDx(), made.value().path);
            cpu.ax = made.value().handle;
        }
    }
}

void OpenFile(Dos& dos, Registers& cpu) {
    static constexpr std::array<OpenAccess, 3> kAccess = {OpenAccess::Read, OpenAccess::Write,
                                                          OpenAccess::ReadWrite};
    // Only the access bits count; the sharing and inheritance bits above them are dropped. AL =
    // 42h gives 2, read and write. The values 3 to 7 have no entry in kAccess and are refused
    // before the path is read.
    uint8_t mode = cpu.ax.Low() & 0x07;
    if (mode >= kAccess.size()) {
        Fail(dos, cpu, DosError::InvalidAccess);
        return;
    }
    if (std::optional<std::string> path = ReadPath(dos, cpu, cpu.DsDx())) {
        DosResult<uint16_t> handle = dos.OpenFile(*path, kAccess[mode]);
        if (Check(dos, cpu, handle)) {
            cpu.ax = handle.value();
        }
    }
}

void CloseFile(Dos& dos, Registers& cpu) {
    if (Check(dos, cpu, dos.CloseFile(cpu.bx))) {
        cpu.ax = 0;
    }
}

void ReadFile(Dos& dos, Registers& cpu) {
    DosResult<uint16_t> count = dos.ReadFile(cpu.bx, cpu.DsDx(), cpu.cx);
    // A count below CX, zero included, is a success with carry clear; the program compares AX with
    // CX to notice it.
    if (Check(dos, cpu, count)) {
        cpu.ax = count.value();
    }
}

void WriteFile(Dos& dos, Registers& cpu) {
    // CX = 0 is passed on like any other count, since to DOS such a write sets the file's length
    // at its pointer.
    DosResult<uint16_t> count = dos.WriteFile(cpu.bx, cpu.DsDx(), cpu.cx);
    if (Check(dos, cpu, count)) {
        cpu.ax = count.value();
    }
}

void SeekFile(Dos& dos, Registers& cpu) {
    static constexpr std::array<SeekOrigin, 3> kOrigins = {SeekOrigin::Start, SeekOrigin::Current,
                                                           SeekOrigin::End};
    // Guards the index into kOrigins: AL from 3 up is no origin.
    if (cpu.ax.Low() >= kOrigins.size()) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return;
    }
    // CX:DX is one signed number, so a program can move backwards: CX = FFFFh with DX = FFF0h is
    // -16.
    auto offset = static_cast<int32_t>((uint32_t{cpu.cx} << 16) | cpu.dx);
    DosResult<uint32_t> position = dos.SeekFile(cpu.bx, offset, kOrigins[cpu.ax.Low()]);
    if (Check(dos, cpu, position)) {
        // The new position comes back in DX:AX, not in the CX:DX of the request: 00012345h gives
        // DX = 0001h and AX = 2345h.
        cpu.ax = static_cast<uint16_t>(position.value());
        cpu.dx = static_cast<uint16_t>(position.value() >> 16);
    }
}

// IOCTL: only 4400h, the information word of a handle (BX) in DX.
void DeviceControl(Dos& dos, Registers& cpu) {
    constexpr uint8_t kGetDeviceInformation = 0x00;
    if (cpu.ax.Low() != kGetDeviceInformation) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return;
    }
    DosResult<uint16_t> information = dos.DeviceInformation(cpu.bx);
    if (Check(dos, cpu, information)) {
        cpu.dx = information.value();
        cpu.ax = information.value();
    }
}

void FileAttributes(Dos& dos, Registers& cpu) {
    uint8_t subfunction = cpu.ax.Low();
    // Tested before the path, so that the branch for setting can take anything but 00h to be 01h.
    if (subfunction > 0x01) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return;
    }
    std::optional<std::string> path = ReadPath(dos, cpu, cpu.DsDx());
    if (!path) {
        return;
    }
    if (subfunction == 0x00) {
        DosResult<uint8_t> attributes = dos.GetAttributes(*path);
        if (Check(dos, cpu, attributes)) {
            // The attributes are returned in CX, where programs look for them, and repeated in AX.
            // Setting them uses CL alone.
            cpu.cx = attributes.value();
            cpu.ax = attributes.value();
        }
    } else if (Check(dos, cpu, dos.SetAttributes(*path, cpu.cx.Low()))) {
        cpu.ax = 0;
    }
}

// A call on two paths: DS:DX the file's name, ES:DI the name it takes.
using TwoPathCall = DosResult<void> (Dos::*)(std::string_view, std::string_view);

// Taking the kernel's function as a member pointer lets rename and replace share the register
// handling. Both paths are read before the call, so an unreadable second one changes no file.
void CallOnTwoPaths(Dos& dos, Registers& cpu, TwoPathCall call) {
    std::optional<std::string> from = ReadPath(dos, cpu, cpu.DsDx());
    if (!from) {
        return;
    }
    std::optional<std::string> to = ReadPath(dos, cpu, cpu.EsDi());
    // Without `to`, ReadPath has already set carry and AX, and the && keeps the kernel's function
    // from being called.
    if (to && Check(dos, cpu, (dos.*call)(*from, *to))) {
        cpu.ax = 0;
    }
}

void RenameFile(Dos& dos, Registers& cpu) {
    CallOnTwoPaths(dos, cpu, &Dos::RenameFile);
}

void ReplaceFile(Dos& dos, Registers& cpu) {
    CallOnTwoPaths(dos, cpu, &Dos::ReplaceFile);
}

// 6Fh: BX the source handle, SI the target handle, CX:DX the bytes to copy; DX:AX the bytes
// copied, fewer at the end of the source or on a full disk (Dos::CopyRange).
void CopyRange(Dos& dos, Registers& cpu) {
    // The high word is in CX: CX = 1 with DX = 0 asks for 65,536 bytes. The answer uses DX:AX
    // instead, and a smaller count than asked for is still a success.
    const uint32_t count = (uint32_t{cpu.cx} << 16) | cpu.dx;
    DosResult<uint32_t> copied = dos.CopyRange(cpu.bx, cpu.si, count);
    if (Check(dos, cpu, copied)) {
        cpu.ax = static_cast<uint16_t>(copied.value());
        cpu.dx = static_cast<uint16_t>(copied.value() >> 16);
    }
}

// 71A6h: the file behind a handle (BX), into the record at DS:DX.
void FileInfoByHandle(Dos& dos, Registers& cpu) {
    DosResult<HandleFileInfo> info = dos.FileInfo(cpu.bx);
    if (!Check(dos, cpu, info)) {
        return;
    }
    // BY_HANDLE_FILE_INFORMATION: 52 bytes of little-endian double words.
    const HandleFileInfo& file = info.value();
    Memory& memory = dos.GetMachine().memory;
    const FarPtr at = cpu.DsDx();
    auto put32 = [&](uint16_t offset, uint32_t value) {
        memory.Write16(at + offset, static_cast<uint16_t>(value));
        memory.Write16(at + static_cast<uint16_t>(offset + 2), static_cast<uint16_t>(value >> 16));
    };
    // Low double word first, which suits the time fields only; the size and the file index below
    // are laid out the other way round.
    auto put64 = [&](uint16_t offset, uint64_t value) {
        put32(offset, static_cast<uint32_t>(value));
        put32(static_cast<uint16_t>(offset + 4), static_cast<uint32_t>(value >> 32));
    };
    put32(0x00, file.attributes);
    put64(0x04, 0);  // creation time: not kept
    put64(0x0C, 0);  // last access time: not kept
    put64(0x14, file.lastWriteTime);
    put32(0x1C, file.volumeSerial);
    // The record holds the high half of the size before the low one, so put64 would swap them. A
    // file of 5 GB, 140000000h bytes, stores 1 at 20h and 40000000h at 24h. The file index at 2Ch
    // follows the same order.
    put32(0x20, static_cast<uint32_t>(file.size >> 32));
    put32(0x24, static_cast<uint32_t>(file.size));
    put32(0x28, file.links);
    put32(0x2C, static_cast<uint32_t>(file.fileIndex >> 32));
    put32(0x30, static_cast<uint32_t>(file.fileIndex));
}

// 7160h, "get long path name" with CL = 02h: DS:SI the path, ES:DI a buffer of 261 bytes.
// Another CL (true name, short path name) fails with "invalid function".
void GetLongPathName(Dos& dos, Registers& cpu) {
    constexpr uint8_t kGetLongPathName = 0x02;
    if (cpu.cx.Low() != kGetLongPathName) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return;
    }
    std::optional<std::string> path = ReadPath(dos, cpu, cpu.DsSi());
    if (!path) {
        return;
    }
    DosResult<std::string> longPath = dos.LongPathName(*path);
    if (Check(dos, cpu, longPath)) {
        dos.GetMachine().memory.WriteString(cpu.EsDi(), longPath.value());
        cpu.ax = 0;
    }
}

// SI of 714Eh and 714Fh; another value fails the call with "invalid function".
std::optional<dos::find_data_record::DateTimeFormat> DateTimeFormatOf(Dos& dos, Registers& cpu) {
    using dos::find_data_record::DateTimeFormat;
    // The cast accepts any 16-bit value, so the result must not be used before the comparison with
    // the two known formats.
    const auto format = static_cast<DateTimeFormat>(cpu.si);
    if (format != DateTimeFormat::FileTime && format != DateTimeFormat::Dos) {
        Fail(dos, cpu, DosError::InvalidFunction);
        return std::nullopt;
    }
    return format;
}

// 714Eh: DS:DX the filespec, CL the attributes allowed (as 4Eh's), CH those required, SI the
// time format, ES:DI the find-data record. AX the search's handle, CX the conversion flags.
void LongFindFirst(Dos& dos, Registers& cpu) {
    // Settled before the search is begun: refusing the format afterwards would leave a search open
    // whose handle the program never received.
    const auto format = DateTimeFormatOf(dos, cpu);
    if (!format) {
        return;
    }
    std::optional<std::string> pattern = ReadPath(dos, cpu, cpu.DsDx());
    if (!pattern) {
        return;
    }
    DosResult<LongFound> found = dos.LongFindFirst(*pattern, cpu.cx.Low(), cpu.cx.High());
    if (Check(dos, cpu, found)) {
        // CX carries the attributes in and the conversion flags out, so it may be overwritten only
        // after LongFindFirst has taken CL and CH.
        cpu.cx = WriteFindData(dos.GetMachine().memory, cpu.EsDi(), found.value().entry, *format);
        cpu.ax = found.value().handle;
    }
}

// 714Fh: BX the handle, SI the time format, ES:DI the find-data record; CX the conversion flags.
void LongFindNext(Dos& dos, Registers& cpu) {
    // The format is read from SI on this call too, not remembered from 714Eh, so a program must
    // set it again and may change it between entries.
    const auto format = DateTimeFormatOf(dos, cpu);
    if (!format) {
        return;
    }
    DosResult<FoundEntry> found = dos.LongFindNext(cpu.bx);
    if (Check(dos, cpu, found)) {
        cpu.cx = WriteFindData(dos.GetMachine().memory, cpu.EsDi(), found.value(), *format);
    }
}

// 71A1h: BX the handle to close.
void LongFindClose(Dos& dos, Registers& cpu) {
    if (Check(dos, cpu, dos.LongFindClose(cpu.bx))) {
        cpu.ax = 0;
    }
}

// The DOS 7 functions of 71h that the kernel answers, by AL. Any other answers AX = 7100h, as
// DOS does for a long-name function it does not offer.
void LongNameFunctions(Dos& dos, Registers& cpu) {
    struct Subfunction {
        uint8_t number;
        Entry entry;
    };
    static constexpr Subfunction kSubfunctions[] = {
        {0x4E, &LongFindFirst}, {0x4F, &LongFindNext},     {0x60, &GetLongPathName},
        {0xA1, &LongFindClose}, {0xA6, &FileInfoByHandle},
    };
    constexpr uint16_t kNotSupported = 0x7100;
    for (const Subfunction& subfunction : kSubfunctions) {
        if (subfunction.number == cpu.ax.Low()) {
            subfunction.entry(dos, cpu);
            return;
        }
    }
    // Fail is not used, as 7100h is no DOS error number and must not reach the record that 59h
    // reports. Programs recognise a missing long-name function by this value and turn to the older
    // call.
    cpu.SetCarry(true);
    cpu.ax = kNotSupported;
}

void FileTime(Dos& dos, Registers& cpu) {
    if (cpu.ax.Low() == 0x00) {
        DosResult<std::pair<uint16_t, uint16_t>> stamp = dos.GetFileTime(cpu.bx);
        if (Check(dos, cpu, stamp)) {
            // The pair is the time, then the date, in DOS's packed form; setting takes them from
            // the same registers. AX is left alone when reading.
            cpu.cx = stamp.value().first;
            cpu.dx = stamp.value().second;
        }
    } else if (cpu.ax.Low() == 0x01) {
        if (Check(dos, cpu, dos.SetFileTime(cpu.bx, cpu.cx, cpu.dx))) {
            cpu.ax = 0;
        }
    } else {
        Fail(dos, cpu, DosError::InvalidFunction);
    }
}

// --- Searches ----------------------------------------------------------------------------

void FindFirst(Dos& dos, Registers& cpu) {
    // CL holds the attributes allowed. PathCall drops the result's value and sets AX to 0, as DOS
    // returns the found entry in the DTA and not in registers.
    PathCall(dos, cpu, cpu.DsDx(), [&dos, &cpu](const std::string& pattern) {
        return dos.FindFirst(pattern, cpu.cx.Low());
    });
}

void FindNext(Dos& dos, Registers& cpu) {
    // Takes no register: in DOS the state of the search lies in the DTA that 4Eh filled.
    if (Check(dos, cpu, dos.FindNext())) {
        cpu.ax = 0;
    }
}

// --- Long names ----------------------------------------------------------------------------

// --- Memory ------------------------------------------------------------------------------

void AllocateMemory(Dos& dos, Registers& cpu) {
    MemoryResult(dos, cpu, dos.AllocateMemory(cpu.bx));
}

void FreeMemory(Dos& dos, Registers& cpu) {
    // A failed release has no largest size to report, so this does not go through MemoryResult,
    // and BX stays as it was.
    const Result<void, MemoryError> freed = dos.FreeMemory(cpu.es);
    if (freed.ok()) {
        // Passing AX back in clears carry without changing AX.
        Succeed(cpu, cpu.ax);
    } else {
        Fail(dos, cpu, static_cast<uint16_t>(freed.error()));
    }
}

void ResizeMemory(Dos& dos, Registers& cpu) {
    // ES is the block and BX its wanted size in paragraphs; when it cannot grow that far, BX
    // returns the largest size possible.
    MemoryResult(dos, cpu, dos.ResizeMemory(cpu.es, cpu.bx));
}

// --- Errors ------------------------------------------------------------------------------

void ExtendedErrorInfo(Dos& dos, Registers& cpu) {
    // Reports the record that Fail writes. Neither Succeed nor the passing branch of Check touches
    // it, and this function sets neither carry nor CL.
    const ExtendedError& error = dos.LastError();
    cpu.ax = static_cast<uint16_t>(error.error);
    cpu.bx.SetHigh(error.errorClass);
    cpu.bx.SetLow(error.action);
    cpu.cx.SetHigh(error.locus);
}

// The order of the rows has no effect. A number listed twice would silently take the later row,
// and one left out is answered as an invalid function.
constexpr Function kFunctions[] = {
    {0x00, &Terminate},
    {0x01, &ReadWithEcho},
    {0x02, &WriteCharacter},
    {0x06, &DirectConsole},
    {0x07, &ReadRaw},
    {0x08, &ReadWithoutEcho},
    {0x09, &WriteString},
    {0x0A, &ReadLine},
    {0x0B, &InputStatus},
    {0x0E, &SelectDisk},
    {0x19, &CurrentDisk},
    {0x1A, &SetDta},
    {0x25, &SetVector},
    {0x29, &ParseName},
    {0x2A, &GetDate},
    {0x2B, &SetDate},
    {0x2C, &GetTime},
    {0x2D, &SetTime},
    {0x2F, &GetDta},
    {0x30, &Version},
    {0x31, &KeepResident},
    {0x35, &GetVector},
    {0x36, &FreeSpace},
    {0x39, &MakeDirectory},
    {0x3A, &RemoveDirectory},
    {0x3B, &ChangeDirectory},
    {0x3C, &CreateFile},
    {0x3D, &OpenFile},
    {0x3E, &CloseFile},
    {0x3F, &ReadFile},
    {0x40, &WriteFile},
    {0x41, &DeleteFile},
    {0x42, &SeekFile},
    {0x43, &FileAttributes},
    {0x44, &DeviceControl},
    {0x47, &CurrentDirectory},
    {0x48, &AllocateMemory},
    {0x49, &FreeMemory},
    {0x4A, &ResizeMemory},
    {0x4B, &Execute},
    {0x4C, &ExitWithCode},
    {0x4D, &ReturnCode},
    {0x4E, &FindFirst},
    {0x4F, &FindNext},
    {0x51, &GetPsp},
    {0x56, &RenameFile},
    {0x57, &FileTime},
    {0x59, &ExtendedErrorInfo},
    {0x5A, &CreateTemporaryFile},
    {0x5B, &CreateNewFile},
    {0x62, &GetPsp},
    {0x6E, &ReplaceFile},  // the kernel's own: no DOS version defines 6Eh
    {0x6F, &CopyRange},    // the kernel's own: no DOS version defines 6Fh
    {0x71, &LongNameFunctions},
    {0x73, &ExtendedDriveFunctions},
};

constexpr std::array<Entry, 256> BuildTable() {
    // The braces set all 256 entries to null, which is how the dispatcher recognises a number
    // without a function.
    std::array<Entry, 256> table{};
    for (const Function& function : kFunctions) {
        table[function.number] = function.entry;
    }
    return table;
}

constexpr std::array<Entry, 256> kTable = BuildTable();

}  // namespace

// The handler keeps a reference to `dos`, so the kernel must live for as long as the machine can
// call the handler.
void InstallFunctionDispatcher(Machine& machine, Dos& dos) {
    machine.PlaceHandler(dos::kFunctionEntry, [&dos](Machine& m) {
        m.EnableInterrupts();  // DOS runs its functions with interrupts on
        Registers& cpu = m.cpu;
        // AH is one byte and the table has 256 entries, so no value of it can index past the end.
        Entry entry = kTable[cpu.ax.High()];
        if (entry == nullptr) {
            Fail(dos, cpu, DosError::InvalidFunction);
            return;
        }
        entry(dos, cpu);
    });
}

}  // namespace kestrelon
