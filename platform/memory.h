// The 1 MiB real-mode address space: vector table, BIOS data, DOS, programs, video memory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "platform/far_pointer.h"

namespace kestrelon {

class Memory {
  public:
    // Zeroed pages straight from the system: untouched memory costs nothing.
    Memory() : bytes_(static_cast<uint8_t*>(std::calloc(kMemorySize, 1))) {
        if (bytes_ == nullptr) {
            throw std::bad_alloc();
        }
    }

    uint8_t Read8(FarPtr at) const { return bytes_[at.Linear()]; }
    void Write8(FarPtr at, uint8_t value) { bytes_[at.Linear()] = value; }

    // Little-endian; a word at offset FFFFh wraps within its segment, as on the 8086.
    uint16_t Read16(FarPtr at) const {
        return static_cast<uint16_t>(Read8(at) | (Read8(at + 1) << 8));
    }
    void Write16(FarPtr at, uint16_t value) {
        Write8(at, static_cast<uint8_t>(value));
        Write8(at + 1, static_cast<uint8_t>(value >> 8));
    }

    FarPtr ReadFarPtr(FarPtr at) const { return FarPtr{Read16(at + 2), Read16(at)}; }
    void WriteFarPtr(FarPtr at, FarPtr value) {
        Write16(at, value.offset);
        Write16(at + 2, value.segment);
    }

    // Block copies wrap through the segment as the 8086 does; one that lies in one piece is
    // copied at once.
    void ReadBlock(FarPtr from, std::span<uint8_t> into) const;
    void WriteBlock(FarPtr to, std::span<const uint8_t> from);

    // Reads a zero-terminated string of at most maxLength bytes.
    std::string ReadString(FarPtr from, size_t maxLength) const;
    // Writes the bytes and a terminating zero.
    void WriteString(FarPtr to, std::string_view text);

    // A block that lies in one piece (no wrap at its segment's end or at 1 MiB), for host I/O
    // straight into modelled memory; empty when it would wrap.
    std::span<uint8_t> Contiguous(FarPtr at, size_t count) {
        if (!InOnePiece(at, count)) {
            return {};
        }
        return {bytes_.get() + at.Linear(), count};
    }

    std::span<const uint8_t> Raw() const { return {bytes_.get(), kMemorySize}; }

  private:
    bool InOnePiece(FarPtr at, size_t count) const;
    struct Free {
        void operator()(uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<uint8_t[], Free> bytes_;
};

}  // namespace kestrelon
