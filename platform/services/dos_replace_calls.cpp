// 5Ah, 6Eh and 71A6h.
#include "platform/services/dos_replace_calls.h"

#include "platform/services/dos_call.h"
#include "platform/services/shell_data.h"

namespace kestrelon {

using service_detail::CallDos;
using service_detail::ErrorOf;
using service_detail::Outcome;
using service_detail::PlaceString;

namespace {
constexpr uint8_t kFileInfoByHandle = 0xA6;
constexpr size_t kFileInfoSize = 52;
static_assert(kFileInfoSize <= kDirectoryAreaSize);
}  // namespace

DosResult<TemporaryFileHandle> DosCreateTemporary(const Services& services,
                                                  std::string_view directory, uint8_t attributes) {
    FarPtr path = PlaceString(services, shell_data::kPath, kPathAreaSize, directory);
    Registers out = CallDos(services, DosFunction::CreateTemporaryFile, [&](Registers& cpu) {
        cpu.cx = attributes;
        cpu.dx = path.offset;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return TemporaryFileHandle{out.ax.x,
                               services.machine.memory.ReadString(path, kPathAreaSize - 1)};
}

DosResult<void> DosReplace(const Services& services, std::string_view from, std::string_view to) {
    FarPtr source = PlaceString(services, shell_data::kPath, kPathAreaSize, from);
    FarPtr target = PlaceString(services, shell_data::kSecondPath, kPathAreaSize, to);
    return Outcome(CallDos(services, DosFunction::ReplaceFile, [&](Registers& cpu) {
        cpu.dx = source.offset;
        cpu.di = target.offset;
    }));
}

DosResult<FileIdentity> DosFileIdentity(const Services& services, uint16_t handle) {
    const FarPtr info = services.Data(shell_data::kDirectory);
    Registers out = CallDos(services, DosFunction::LongNameFunctions, [&](Registers& cpu) {
        cpu.ax.SetLow(kFileInfoByHandle);
        cpu.bx = handle;
        cpu.dx = info.offset;
    });
    if (out.Carry()) {
        return ErrorOf(out);
    }
    const Memory& memory = services.machine.memory;
    auto get32 = [&](uint16_t offset) {
        return uint32_t{memory.Read16(info + offset)} |
               (uint32_t{memory.Read16(info + static_cast<uint16_t>(offset + 2))} << 16);
    };
    return FileIdentity{get32(0x1C), (uint64_t{get32(0x2C)} << 32) | get32(0x30),
                        (uint64_t{get32(0x20)} << 32) | get32(0x24)};
}

}  // namespace kestrelon
