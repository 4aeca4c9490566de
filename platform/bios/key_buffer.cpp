#include "platform/bios/key_buffer.h"

#include "platform/bios/bios_data_area.h"

namespace kestrelon {

namespace {

constexpr uint16_t kStart = static_cast<uint16_t>(BiosField::KeyBuffer);
constexpr uint16_t kEnd = static_cast<uint16_t>(BiosField::KeyBufferEnd);

// A head or tail offset outside the ring (a program wrote nonsense) restarts at the ring's
// start instead of reaching into the rest of the data area.
uint16_t Sane(uint16_t offset) {
    return (offset < kStart || offset >= kEnd || (offset & 1) != 0) ? kStart : offset;
}

uint16_t Advance(uint16_t offset) {
    offset = static_cast<uint16_t>(offset + 2);
    return offset >= kEnd ? kStart : offset;
}

}  // namespace

KeyStore StoreKey(Memory& memory, uint16_t key) {
    uint16_t tail = Sane(ReadBios16(memory, BiosField::KeyBufferTail));
    uint16_t next = Advance(tail);
    if (next == Sane(ReadBios16(memory, BiosField::KeyBufferHead))) {
        return KeyStore::Full;
    }
    memory.Write16(FarPtr{kBiosDataSegment, tail}, key);
    WriteBios16(memory, BiosField::KeyBufferTail, next);
    return KeyStore::Stored;
}

size_t KeysStored(const Memory& memory) {
    const uint16_t head = Sane(ReadBios16(memory, BiosField::KeyBufferHead));
    const uint16_t tail = Sane(ReadBios16(memory, BiosField::KeyBufferTail));
    const int bytes = tail >= head ? tail - head : (kEnd - kStart) - (head - tail);
    return static_cast<size_t>(bytes / 2);
}

std::optional<uint16_t> PeekKey(const Memory& memory) {
    uint16_t head = Sane(ReadBios16(memory, BiosField::KeyBufferHead));
    if (head == Sane(ReadBios16(memory, BiosField::KeyBufferTail))) {
        return std::nullopt;
    }
    return memory.Read16(FarPtr{kBiosDataSegment, head});
}

std::optional<uint16_t> TakeKey(Memory& memory) {
    std::optional<uint16_t> key = PeekKey(memory);
    if (key) {
        uint16_t head = Sane(ReadBios16(memory, BiosField::KeyBufferHead));
        WriteBios16(memory, BiosField::KeyBufferHead, Advance(head));
    }
    return key;
}

void FlushKeys(Memory& memory) {
    WriteBios16(memory, BiosField::KeyBufferHead, kStart);
    WriteBios16(memory, BiosField::KeyBufferTail, kStart);
}

}  // namespace kestrelon
