// A real-mode far address: segment and offset, 20-bit linear address.
#pragma once

#include <compare>
#include <cstdint>

namespace kestrelon {

using LinearAddress = uint32_t;

inline constexpr LinearAddress kMemorySize = 1u << 20;

struct FarPtr {
    uint16_t segment = 0;
    uint16_t offset = 0;

    // The 8086 wraps at 1 MiB (no A20 line).
    constexpr LinearAddress Linear() const {
        return ((LinearAddress{segment} << 4) + offset) & (kMemorySize - 1);
    }
    constexpr FarPtr operator+(uint16_t delta) const {
        return FarPtr{segment, static_cast<uint16_t>(offset + delta)};
    }
    constexpr bool IsNull() const { return segment == 0 && offset == 0; }
    constexpr auto operator<=>(const FarPtr&) const = default;
};

}  // namespace kestrelon
