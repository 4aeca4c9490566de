// INT 21h wrappers for the long-name search.
#include "platform/services/dos_long_find_calls.h"

#include "platform/dos/dos_layout.h"
#include "platform/services/dos_call.h"
#include "platform/services/shell_data.h"

namespace kestrelon {

using service_detail::CallDos;
using service_detail::ErrorOf;
using service_detail::PlaceString;

namespace {

namespace record = dos::find_data_record;

constexpr uint8_t kFindFirst = 0x4E;
constexpr uint8_t kFindNext = 0x4F;
constexpr uint8_t kFindClose = 0xA1;
constexpr uint16_t kNotSupported = 0x7100;
constexpr uint8_t kFileAttributes = 0x07;  // read-only, hidden, system

DosError LongNameError(const Registers& out) {
    return out.ax.x == kNotSupported ? DosError::InvalidFunction : ErrorOf(out);
}

LongFoundFile ReadRecord(const Services& services) {
    const Memory& memory = services.machine.memory;
    const FarPtr at = services.Data(shell_data::kFindData);
    auto read32 = [&](uint16_t offset) {
        return uint32_t{memory.Read16(at + offset)} |
               uint32_t{memory.Read16(at + static_cast<uint16_t>(offset + 2))} << 16;
    };
    LongFoundFile file;
    file.attributes = memory.Read8(at + record::kAttributes);
    file.time = memory.Read16(at + record::kWriteTime);
    file.date = memory.Read16(at + static_cast<uint16_t>(record::kWriteTime + 2));
    file.size = uint64_t{read32(record::kSizeHigh)} << 32 | read32(record::kSizeLow);
    file.longName = memory.ReadString(at + record::kLongName, record::kLongNameBytes - 1);
    file.shortName = memory.ReadString(at + record::kShortName, record::kShortNameBytes - 1);
    if (file.shortName.empty()) {
        file.shortName = file.longName;
    }
    return file;
}

}  // namespace

DosResult<LongSearchStart> DosLongFindFirst(const Services& services, std::string_view spec,
                                            uint8_t allowed, uint8_t required) {
    FarPtr text = PlaceString(services, shell_data::kPath, kPathAreaSize, spec);
    Registers out = CallDos(services, DosFunction::LongNameFunctions, [&](Registers& cpu) {
        cpu.ax.SetLow(kFindFirst);
        cpu.cx.SetLow(allowed);
        cpu.cx.SetHigh(required);
        cpu.si = static_cast<uint16_t>(record::DateTimeFormat::Dos);
        cpu.dx = text.offset;
        cpu.di = shell_data::kFindData;
        cpu.SetCarry(true);  // a DOS before 7 leaves it set
    });
    if (out.Carry()) {
        return LongNameError(out);
    }
    return LongSearchStart{out.ax, ReadRecord(services)};
}

DosResult<LongFoundFile> DosLongFindNext(const Services& services, uint16_t handle) {
    Registers out = CallDos(services, DosFunction::LongNameFunctions, [&](Registers& cpu) {
        cpu.ax.SetLow(kFindNext);
        cpu.bx = handle;
        cpu.si = static_cast<uint16_t>(record::DateTimeFormat::Dos);
        cpu.di = shell_data::kFindData;
        cpu.SetCarry(true);
    });
    if (out.Carry()) {
        return LongNameError(out);
    }
    return ReadRecord(services);
}

DosResult<void> DosLongFindClose(const Services& services, uint16_t handle) {
    Registers out = CallDos(services, DosFunction::LongNameFunctions, [&](Registers& cpu) {
        cpu.ax.SetLow(kFindClose);
        cpu.bx = handle;
        cpu.SetCarry(true);
    });
    if (out.Carry()) {
        return LongNameError(out);
    }
    return {};
}

DosResult<uint64_t> DosFileSize(const Services& services, std::string_view path) {
    const LongSearchStart found = TRY(DosLongFindFirst(services, path, kFileAttributes));
    (void)DosLongFindClose(services, found.handle);
    return found.file.size;
}

}  // namespace kestrelon
