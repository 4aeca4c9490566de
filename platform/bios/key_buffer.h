// The BIOS key buffer: a ring of 16 key words at 0040:001E with head and tail offsets at
// 001Ah and 001Ch, kept in memory so programs see it as on the PC. One slot always stays free,
// so it holds 15 keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/memory.h"

namespace kestrelon {

enum class KeyStore : uint8_t {
    Stored,
    Full,
};

inline constexpr size_t kKeyBufferCapacity = 15;

KeyStore StoreKey(Memory& memory, uint16_t key);
// The key words waiting, 0 to kKeyBufferCapacity.
size_t KeysStored(const Memory& memory);
std::optional<uint16_t> PeekKey(const Memory& memory);
std::optional<uint16_t> TakeKey(Memory& memory);
void FlushKeys(Memory& memory);

}  // namespace kestrelon
