// INT 21h wrappers for drives, directories, searches, names and the clock.
#include "platform/services/dos_calls.h"

#include <limits>

#include "platform/dos/dos_layout.h"
#include "platform/services/dos_call.h"
#include "platform/services/shell_data.h"

namespace kestrelon {

using service_detail::CallDos;
using service_detail::ErrorOf;
using service_detail::Outcome;
using service_detail::PlaceString;

namespace {

constexpr uint8_t kDateTimeRefused = 0xFF;
constexpr uint16_t kInvalidDriveSpace = 0xFFFF;

DosResult<void> PathCall(const Services& services, DosFunction function, std::string_view path) {
    FarPtr text = PlaceString(services, shell_data::kPath, kPathAreaSize, path);
    return Outcome(CallDos(services, function, [&](Registers& cpu) { cpu.dx = text.offset; }));
}

uint64_t SaturatingProduct(uint64_t a, uint64_t b, uint64_t c) {
    uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_mul_overflow(product, c, &product)) {
        return std::numeric_limits<uint64_t>::max();
    }
    return product;
}

}  // namespace

uint64_t ExtendedDiskFree::FreeBytes() const {
    return SaturatingProduct(sectorsPerCluster, bytesPerSector, freeClusters);
}

uint64_t ExtendedDiskFree::TotalBytes() const {
    return SaturatingProduct(sectorsPerCluster, bytesPerSector, totalClusters);
}

uint8_t DosCurrentDrive(const Services& services) {
    return CallDos(services, DosFunction::GetCurrentDrive).ax.Low();
}

uint8_t DosSelectDisk(const Services& services, uint8_t drive) {
    return CallDos(services, DosFunction::SelectDisk, [&](Registers& cpu) { cpu.dx.SetLow(drive); })
        .ax.Low();
}

DosResult<void> DosChangeDirectory(const Services& services, std::string_view path) {
    return PathCall(services, DosFunction::ChangeDirectory, path);
}

DosResult<std::string> DosCurrentDirectory(const Services& services, uint8_t drive) {
    FarPtr area = services.Data(shell_data::kDirectory);
    services.machine.memory.Write8(area, 0);
    Registers out = CallDos(services, DosFunction::GetCurrentDirectory, [&](Registers& cpu) {
        cpu.dx.SetLow(drive);
        cpu.si = area.offset;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return services.machine.memory.ReadString(area, kDirectoryAreaSize - 1);
}

DosResult<void> DosMakeDirectory(const Services& services, std::string_view path) {
    return PathCall(services, DosFunction::MakeDirectory, path);
}

DosResult<void> DosRemoveDirectory(const Services& services, std::string_view path) {
    return PathCall(services, DosFunction::RemoveDirectory, path);
}

void DosSetDta(const Services& services, FarPtr dta) {
    CallDos(services, DosFunction::SetDta, [&](Registers& cpu) {
        cpu.ds = dta.segment;
        cpu.dx = dta.offset;
    });
}

FarPtr DosGetDta(const Services& services) {
    Registers out = CallDos(services, DosFunction::GetDta);
    return FarPtr{out.es, out.bx};
}

DosResult<void> DosFindFirst(const Services& services, std::string_view spec, uint16_t attributes) {
    FarPtr path = PlaceString(services, shell_data::kPath, kPathAreaSize, spec);
    return Outcome(CallDos(services, DosFunction::FindFirst, [&](Registers& cpu) {
        cpu.cx = attributes;
        cpu.dx = path.offset;
    }));
}

DosResult<void> DosFindNext(const Services& services) {
    return Outcome(CallDos(services, DosFunction::FindNext));
}

DosResult<void> DosFindFirstIn(const Services& services, FarPtr dta, std::string_view spec,
                               uint16_t attributes) {
    DosSetDta(services, dta);
    return DosFindFirst(services, spec, attributes);
}

DosResult<void> DosFindNextIn(const Services& services, FarPtr dta) {
    DosSetDta(services, dta);
    return DosFindNext(services);
}

ParsedName DosParseName(const Services& services, std::string_view name, uint8_t options) {
    FarPtr text = PlaceString(services, shell_data::kName, sizeof(ShellData::name), name);
    FarPtr fcb = services.Data(shell_data::kFcb);
    Memory& memory = services.machine.memory;
    memory.Write8(fcb, 0);
    for (uint16_t i = 1; i <= kFcbNameBytes; ++i) {
        memory.Write8(fcb + i, ' ');
    }
    Registers out = CallDos(services, DosFunction::ParseFilename, [&](Registers& cpu) {
        cpu.ax.SetLow(options);
        cpu.si = text.offset;
        cpu.di = fcb.offset;
    });
    ParsedName parsed;
    parsed.status = static_cast<NameParse>(out.ax.Low());
    parsed.drive = memory.Read8(fcb);
    parsed.consumed = static_cast<uint16_t>(out.si - text.offset);
    parsed.fcbName.assign(kFcbNameBytes, ' ');
    for (uint16_t i = 0; i < kFcbNameBytes; ++i) {
        parsed.fcbName[i] = static_cast<char>(memory.Read8(fcb + static_cast<uint16_t>(i + 1)));
    }
    return parsed;
}

DosResult<std::string> DosLongPathName(const Services& services, std::string_view path) {
    constexpr uint8_t kLongNameSubfunction = 0x60;
    constexpr uint8_t kGetLongPathName = 0x02;
    constexpr uint16_t kNotSupported = 0x7100;
    FarPtr text = PlaceString(services, shell_data::kPath, kPathAreaSize, path);
    FarPtr answer = services.Data(shell_data::kLongPath);
    Memory& memory = services.machine.memory;
    memory.Write8(answer, 0);
    Registers out = CallDos(services, DosFunction::LongNameFunctions, [&](Registers& cpu) {
        cpu.ax.SetLow(kLongNameSubfunction);
        cpu.cx.SetLow(kGetLongPathName);
        cpu.si = text.offset;
        cpu.di = answer.offset;
    });
    if (out.Carry()) {
        return out.ax.x == kNotSupported ? DosError::InvalidFunction : ErrorOf(out);
    }
    return memory.ReadString(answer, kLongPathAreaSize - 1);
}

DosDate DosGetDate(const Services& services) {
    Registers out = CallDos(services, DosFunction::GetDate);
    return DosDate{out.cx, out.dx.High(), out.dx.Low(), out.ax.Low()};
}

DosResult<void> DosSetDate(const Services& services, const DosDate& date) {
    Registers out = CallDos(services, DosFunction::SetDate, [&](Registers& cpu) {
        cpu.cx = date.year;
        cpu.dx.SetHigh(date.month);
        cpu.dx.SetLow(date.day);
    });
    if (out.ax.Low() == kDateTimeRefused) {
        return DosError::InvalidFunction;
    }
    return {};
}

DosTime DosGetTime(const Services& services) {
    Registers out = CallDos(services, DosFunction::GetTime);
    return DosTime{out.cx.High(), out.cx.Low(), out.dx.High(), out.dx.Low()};
}

DosResult<void> DosSetTime(const Services& services, const DosTime& time) {
    Registers out = CallDos(services, DosFunction::SetTime, [&](Registers& cpu) {
        cpu.cx.SetHigh(time.hour);
        cpu.cx.SetLow(time.minute);
        cpu.dx.SetHigh(time.second);
        cpu.dx.SetLow(time.hundredths);
    });
    if (out.ax.Low() == kDateTimeRefused) {
        return DosError::InvalidFunction;
    }
    return {};
}

DosResult<DiskFree> DosGetFreeSpace(const Services& services, uint8_t drive) {
    Registers out =
        CallDos(services, DosFunction::GetFreeSpace, [&](Registers& cpu) { cpu.dx.SetLow(drive); });
    if (out.ax.x == kInvalidDriveSpace) {
        return DosError::InvalidDrive;
    }
    return DiskFree{out.ax, out.bx, out.cx, out.dx};
}

DosResult<ExtendedDiskFree> DosGetExtendedFreeSpace(const Services& services, uint8_t drive) {
    namespace record = dos::free_space_record;
    const std::string root{static_cast<char>('A' + drive), ':', '\\'};
    FarPtr text = PlaceString(services, shell_data::kPath, kPathAreaSize, root);
    Memory& memory = services.machine.memory;
    const FarPtr area = services.Data(shell_data::kFreeSpace);
    memory.Write16(area + record::kSize, 0);
    memory.Write16(area + record::kVersion, 0);
    Registers out = CallDos(services, DosFunction::ExtendedDrive, [&](Registers& cpu) {
        cpu.ax.SetLow(0x03);
        cpu.dx = text.offset;
        cpu.di = area.offset;
        cpu.cx = record::kRecordSize;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    if (memory.Read16(area + record::kSize) < record::kRecordSize) {
        return DosError::InvalidFunction;
    }
    auto read32 = [&](uint16_t offset) {
        return uint32_t{memory.Read16(area + offset)} |
               uint32_t{memory.Read16(area + static_cast<uint16_t>(offset + 2))} << 16;
    };
    return ExtendedDiskFree{read32(record::kSectorsPerCluster), read32(record::kBytesPerSector),
                            read32(record::kFreeClusters), read32(record::kTotalClusters)};
}

}  // namespace kestrelon
