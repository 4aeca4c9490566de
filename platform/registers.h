// The 8086 register file as the handlers of the model see it.
#pragma once

#include <cstdint>

#include "platform/far_pointer.h"

namespace kestrelon {

// Bits of the FLAGS register.
enum class Flag : uint16_t {
    Carry = 0x0001,
    Zero = 0x0040,
    Sign = 0x0080,
    Trap = 0x0100,
    Interrupt = 0x0200,
    Direction = 0x0400,
};

// A 16-bit general register with its byte halves (AX = AH:AL).
struct Register16 {
    uint16_t x = 0;

    constexpr uint8_t High() const { return static_cast<uint8_t>(x >> 8); }
    constexpr uint8_t Low() const { return static_cast<uint8_t>(x); }
    constexpr void SetHigh(uint8_t value) {
        x = static_cast<uint16_t>((x & 0x00FF) | (value << 8));
    }
    constexpr void SetLow(uint8_t value) { x = static_cast<uint16_t>((x & 0xFF00) | value); }
    constexpr operator uint16_t() const { return x; }
    constexpr Register16& operator=(uint16_t value) {
        x = value;
        return *this;
    }
    constexpr bool operator==(const Register16&) const = default;
};

struct Registers {
    Register16 ax, bx, cx, dx;
    uint16_t si = 0, di = 0, bp = 0, sp = 0;
    uint16_t ds = 0, es = 0, ss = 0;
    // CS:IP: where the code that runs now sits. An interrupt call records it as the return
    // address, so a handler can tell which segment called it.
    FarPtr code;
    uint16_t flags = 0x0002;  // bit 1 always reads as 1 on the 8086

    constexpr bool Test(Flag flag) const { return (flags & static_cast<uint16_t>(flag)) != 0; }
    constexpr void Set(Flag flag, bool on) {
        if (on) {
            flags |= static_cast<uint16_t>(flag);
        } else {
            flags &= static_cast<uint16_t>(~static_cast<uint16_t>(flag));
        }
    }
    constexpr bool Carry() const { return Test(Flag::Carry); }
    constexpr void SetCarry(bool on) { Set(Flag::Carry, on); }

    // DS:DX and ES:BX, the address pairs most DOS and BIOS calls take.
    constexpr FarPtr DsDx() const { return FarPtr{ds, dx}; }
    constexpr FarPtr EsBx() const { return FarPtr{es, bx}; }
    constexpr FarPtr DsSi() const { return FarPtr{ds, si}; }
    constexpr FarPtr EsDi() const { return FarPtr{es, di}; }

    bool operator==(const Registers&) const = default;
};

}  // namespace kestrelon
