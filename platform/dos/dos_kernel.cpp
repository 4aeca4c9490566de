// DOS's state, its installation into the vector table, and the small handlers of INT 20h and
// 22h-27h. The INT 21h table is in int21_dispatch.cpp.
#include "platform/dos/dos_kernel.h"

#include <array>
#include <utility>

#include "platform/dos/dos_devices.h"
#include "platform/dos/dos_layout.h"

namespace kestrelon {

void InstallFunctionDispatcher(Machine& machine, Dos& dos);  // int21_dispatch.cpp

namespace {

constexpr uint16_t kRootPspParagraphs = 0x20;

// AX after an absolute disk read or write: "attachment failed to respond", "drive not ready".
constexpr uint16_t kNoRawDisk = 0x8002;

// Function 59h: class, suggested action and locus by error.
struct ErrorRow {
    DosError error;
    uint8_t errorClass;
    uint8_t action;
    uint8_t locus;
};
constexpr std::array<ErrorRow, 13> kErrorRows = {{
    {DosError::InvalidFunction, 0x07, 0x04, 0x01},
    {DosError::FileNotFound, 0x08, 0x03, 0x02},
    {DosError::PathNotFound, 0x08, 0x03, 0x02},
    {DosError::TooManyOpenFiles, 0x01, 0x04, 0x01},
    {DosError::AccessDenied, 0x03, 0x03, 0x02},
    {DosError::InvalidHandle, 0x07, 0x04, 0x01},
    {DosError::InsufficientMemory, 0x01, 0x04, 0x05},
    {DosError::InvalidAccess, 0x07, 0x04, 0x01},
    {DosError::InvalidDrive, 0x08, 0x03, 0x02},
    {DosError::RemoveCurrentDirectory, 0x03, 0x03, 0x02},
    {DosError::NotSameDevice, 0x0D, 0x03, 0x02},
    {DosError::NoMoreFiles, 0x08, 0x03, 0x02},
    {DosError::FileExists, 0x0C, 0x03, 0x02},
}};

}  // namespace

// The handlers that the vectors name; friends of Dos.
struct DosHandlers {
    static void Terminate(Dos& dos) { dos.EndProgram(ProgramExit{0, ExitKind::Normal}); }

    static void KeepResident(Dos& dos) {
        uint32_t bytes = dos.machine_.cpu.dx;
        dos.KeepResident(0, static_cast<uint16_t>((bytes + 15) / 16));
    }

    // DOS's own Ctrl+C handler ends the program.
    static void Break(Dos& dos) { dos.EndProgram(ProgramExit{0, ExitKind::ControlBreak}); }

    // There are no raw disks behind the drive letters.
    static void AbsoluteDisk(Dos& dos) {
        dos.machine_.cpu.ax = kNoRawDisk;
        dos.machine_.cpu.SetCarry(true);
    }
};

Dos::Dos(Machine& machine, DriveConfig drives, WallClock& wallClock)
    : machine_(machine),
      files_(std::move(drives)),
      clock_(wallClock),
      arena_(machine.memory, dos::kArenaStart, dos::kArenaEnd) {}

void Dos::Install() {
    WriteDeviceHeaders(machine_.memory);
    arena_.Reset();
    InstallVectors();
    InstallRootProgram();
    OpenStandardHandles();
    dta_ = FarPtr{rootPsp_, dos::psp::kDefaultDta};
}

// DOS's own interrupt vectors, each to its entry point.
void Dos::InstallVectors() {
    using dos::DosVector;
    struct EntryRow {
        DosVector vector;
        FarPtr entry;
        void (*handler)(Dos&);
    };
    const std::array<EntryRow, 7> entries = {{
        {DosVector::Terminate, dos::kTerminateEntry, &DosHandlers::Terminate},
        {DosVector::TerminateAddress, dos::kTerminateAddressEntry, &DosHandlers::Terminate},
        {DosVector::Break, dos::kBreakEntry, &DosHandlers::Break},
        {DosVector::AbsoluteRead, dos::kAbsoluteReadEntry, &DosHandlers::AbsoluteDisk},
        {DosVector::AbsoluteWrite, dos::kAbsoluteWriteEntry, &DosHandlers::AbsoluteDisk},
        {DosVector::KeepResident, dos::kKeepResidentEntry, &DosHandlers::KeepResident},
        {DosVector::CriticalError, dos::kCriticalErrorEntry, nullptr},
    }};
    for (const EntryRow& row : entries) {
        if (row.handler != nullptr) {
            auto handler = row.handler;
            machine_.PlaceHandler(row.entry, [this, handler](Machine&) { handler(*this); });
        } else {
            machine_.PlaceHandler(row.entry, [](Machine& m) { DefaultCriticalHandler(m); });
        }
        machine_.SetVector(static_cast<uint8_t>(row.vector), row.entry);
    }
    InstallFunctionDispatcher(machine_, *this);
    machine_.SetVector(static_cast<uint8_t>(DosVector::Function), dos::kFunctionEntry);
}

// The root program: the command interpreter's place, parent of everything started.
void Dos::InstallRootProgram() {
    ArenaResult root = arena_.Allocate(kRootPspParagraphs, 0);
    rootPsp_ = root.value().segment;
    arena_.SetOwner(rootPsp_, rootPsp_, "COMMAND");
    BuildPsp(rootPsp_, static_cast<uint16_t>(rootPsp_ + kRootPspParagraphs), rootPsp_, "");
    for (uint16_t handle = 0; handle < dos::psp::kHandleSlots; ++handle) {
        machine_.memory.Write8(HandleSlot(rootPsp_, handle), kUnusedHandle);
    }
}

// Standard input, output and error on CON (one open file for the three); AUX and PRN, as DOS
// opens them.
void Dos::OpenStandardHandles() {
    const std::array<DosDevice, 5> standard = {DosDevice::Console, DosDevice::Console,
                                               DosDevice::Console, DosDevice::Aux,
                                               DosDevice::Printer};
    currentPsp_ = rootPsp_;
    std::optional<uint8_t> console;
    for (uint16_t handle = 0; handle < standard.size(); ++handle) {
        std::optional<uint8_t> index;
        if (standard[handle] == DosDevice::Console && console) {
            index = console;
            openFiles_.AddReference(*index);
        } else {
            index = openFiles_.Add(
                OpenFileEntry{std::nullopt, standard[handle], OpenAccess::ReadWrite});
            if (standard[handle] == DosDevice::Console) {
                console = index;
            }
        }
        machine_.memory.Write8(HandleSlot(rootPsp_, handle), index.value_or(kUnusedHandle));
    }
}

void Dos::RegisterProgram(std::string fileName, ModelledProgram program) {
    programs_.Add(std::move(fileName), std::move(program));
}

void Dos::RecordError(DosError error) {
    lastError_ = ExtendedError{error, 0x0D, 0x04, 0x01};
    for (const ErrorRow& row : kErrorRows) {
        if (row.error == error) {
            lastError_ = ExtendedError{error, row.errorClass, row.action, row.locus};
        }
    }
}

CriticalAction Dos::RaiseCriticalError(const CriticalRequest& request) {
    struct CriticalErrorScope {
        bool& flag;
        bool before;
        ~CriticalErrorScope() { flag = before; }
    } guard{inCriticalError_, std::exchange(inCriticalError_, true)};
    return CallCriticalHandler(machine_, request);
}

bool Dos::RetryAfter(CriticalAction action) {
    switch (action) {
        case CriticalAction::Retry:
            return true;
        case CriticalAction::Abort:
            EndProgram(ProgramExit{0, ExitKind::CriticalError});
        case CriticalAction::Ignore:
        case CriticalAction::Fail:
            break;
    }
    return false;
}

CriticalAction Dos::RaiseDiskError(const DeviceFault& fault, DiskArea area) {
    CriticalRequest request;
    request.source = FaultSource::Disk;
    request.code = fault.code;
    request.drive = fault.drive;
    request.transfer = fault.writing ? Transfer::Writing : Transfer::Reading;
    request.area = area;
    request.deviceHeader = DeviceHeaderOf(DosDevice::Disk);
    return RaiseCriticalError(request);
}

ArenaResult Dos::AllocateMemory(uint16_t paragraphs) {
    return arena_.Allocate(paragraphs, currentPsp_);
}

Result<void, MemoryError> Dos::FreeMemory(uint16_t segment) {
    return arena_.Free(segment);
}

ArenaResult Dos::ResizeMemory(uint16_t segment, uint16_t paragraphs) {
    ArenaResult result = arena_.Resize(segment, paragraphs);
    if (result.ok() && segment == currentPsp_) {
        machine_.memory.Write16(FarPtr{segment, dos::psp::kMemoryTop},
                                static_cast<uint16_t>(segment + paragraphs));
    }
    return result;
}

}  // namespace kestrelon
