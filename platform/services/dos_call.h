// Shared steps of the INT 21h wrappers (not for callers outside platform/services): loading AH
// and DS = ES = the data segment, placing strings, turning carry and AX into a DosResult.
#pragma once

#include <algorithm>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/services/dos_calls.h"
#include "platform/services/service_call.h"
#include "platform/services/services.h"

namespace kestrelon::service_detail {

template <typename Setup>
Registers CallDos(const Services& services, DosFunction function, Setup&& setup) {
    return CallService(services.machine, Vector::Dos, [&](Registers& cpu) {
        cpu.ax.SetHigh(FunctionNumber(function));
        cpu.ds = services.dataSegment;
        cpu.es = services.dataSegment;
        setup(cpu);
    });
}

inline Registers CallDos(const Services& services, DosFunction function) {
    return CallDos(services, function, [](Registers&) {});
}

// Copies a string into an area of the data segment, cut to fit with its terminator.
inline FarPtr PlaceString(const Services& services, uint16_t offset, size_t areaSize,
                          std::string_view text) {
    text = text.substr(0, std::min(text.find('\0'), areaSize - 1));
    services.machine.memory.WriteString(services.Data(offset), text);
    return services.Data(offset);
}

// Carry set: AX holds the DOS error code.
inline DosError ErrorOf(const Registers& out) {
    const auto code = static_cast<DosError>(out.ax.x);
    return code == DosError::None ? DosError::InvalidFunction : code;
}

inline DosResult<void> Outcome(const Registers& out) {
    if (out.Carry()) {
        return ErrorOf(out);
    }
    return {};
}

}  // namespace kestrelon::service_detail
