// The modelled IBM PC: memory, the register file, the I/O bus, the 8259 interrupt controller,
// the timer's tick line, and native handlers placed at real addresses.
//
// There is no instruction set. Code is C++ placed at far addresses (PlaceHandler); a vector,
// a chain slot or a far pointer in memory names it by address, so hooks chain exactly as on the
// PC. One thread runs everything. Hardware interrupts are taken at call boundaries (software
// interrupts, far calls, port I/O, Idle) while the interrupt flag is set, through the vectors
// in memory, and nest as the 8259 allows.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/far_pointer.h"
#include "platform/machine_clock.h"
#include "platform/machine_host.h"
#include "platform/memory.h"
#include "platform/port_device.h"
#include "platform/registers.h"

namespace kestrelon {

class Machine;

using NativeHandler = std::function<void(Machine&)>;

enum class CallKind : uint8_t {
    Interrupt,     // INT n: flags, CS and IP pushed; IF and TF cleared
    SimulatedInt,  // PUSHF; CALL FAR: how a hook passes a call on and gets control back
    FarCall,       // CALL FAR: return address only (the INT 25h/26h chain, the PSP DOS entry)
};

// One entry of the modelled stack: what an INT or CALL FAR pushed.
struct CallFrame {
    CallKind kind = CallKind::Interrupt;
    uint8_t vector = 0;        // the interrupt number, for CallKind::Interrupt
    FarPtr returnAddress;      // CS:IP of the caller
    uint16_t pushedFlags = 0;  // the caller's flags (not for a far call)
    FarPtr handler;            // the code running in this frame (a jump replaces it)
};

// An interrupt or call through an address where no code was placed: a fault in the model.
struct NoCodeAtAddress {
    FarPtr address;
};

// Idle found nothing pending, no deadline and no host: the model would wait for ever.
struct MachineDeadlock {};

class Machine {
  public:
    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Memory memory;
    Registers cpu;

    // --- Code ---------------------------------------------------------------------------
    void PlaceHandler(FarPtr at, NativeHandler handler);
    bool HasCode(FarPtr at) const;

    FarPtr GetVector(uint8_t vector) const;
    // Writes offset then segment, as a program does.
    void SetVector(uint8_t vector, FarPtr handler);

    // INT n. IRET semantics on return: CS:IP back to the caller, IF and TF as pushed, the other
    // flags as the handler left them (DOS and the BIOS return carry and zero that way).
    void Interrupt(uint8_t vector);
    // PUSHF; CALL FAR target: the same return semantics, IF left as it was at the call.
    void SimulateInterrupt(FarPtr target);
    // CALL FAR target: flags entirely as the callee left them.
    void FarCall(FarPtr target);
    // JMP FAR target from inside a handler: the target runs in the current frame and returns
    // straight to that frame's caller. The calling handler must return at once afterwards.
    void Jump(FarPtr target);

    // The modelled stack, innermost first: Frame(0) is the frame of the running handler.
    size_t FrameCount() const { return frames_.size(); }
    const CallFrame& Frame(size_t depth) const { return frames_[frames_.size() - 1 - depth]; }

    // --- Interrupt flag and lines --------------------------------------------------------
    void DisableInterrupts() { cpu.Set(Flag::Interrupt, false); }
    void EnableInterrupts() { cpu.Set(Flag::Interrupt, true); }
    bool InterruptsEnabled() const { return cpu.Test(Flag::Interrupt); }

    // An edge on IRQ line 0..7 (vector 8 + line). The line stays requested until delivered.
    void RequestIrq(int line);
    // Delivers what the 8259 would let through now, if IF is set.
    void DeliverPendingInterrupts();

    // --- I/O -------------------------------------------------------------------------------
    // A port read, with the test and jump of the loop around it, takes about 4 µs on a
    // 4.77 MHz PC: each read moves the clock on by that much, so polling loops see time pass.
    uint8_t In(uint16_t port);
    void Out(uint16_t port, uint8_t value);
    // The loop `IN AL,DX / AND AL,mask / CMP AL,want / JNE back` of a program that waits for
    // the bits of `mask` to read `want`, for at most `limit` reads; returns the last answer.
    // The clock, the interrupts taken and the answers are those of the loop read by read, but
    // the reads the port's device can tell would answer as the one before are passed over.
    uint8_t PollPort(uint16_t port, uint8_t mask, uint8_t want, int limit);
    uint16_t In16(uint16_t port);
    void Out16(uint16_t port, uint16_t value);
    void ConnectPort(uint16_t port, PortDevice* device);

    // --- Time ------------------------------------------------------------------------------
    Nanoseconds Now() const { return now_; }
    // Moves the clock forward (never back); the ticks that fall due are delivered at the next
    // call boundary.
    void AdvanceTo(Nanoseconds time);
    void Advance(Nanoseconds delta) { AdvanceTo(now_ + delta); }
    uint64_t TicksDelivered() const { return ticksRaised_; }

    // A wait loop (BIOS key wait, a tone, a retrace wait) calls Idle: pending interrupts are
    // delivered; if there were none, the host waits for the next event or deadline.
    void Idle();
    // Asks that the next Idle wake no later than this time (one-shot).
    void WakeAt(Nanoseconds time);
    void SetHost(MachineHost* host) { host_ = host; }
    MachineHost* Host() const { return host_; }

  private:
    class PicPorts;

    void RunFrame(CallKind kind, uint8_t vector, FarPtr target);
    const NativeHandler& CodeAt(FarPtr at) const;
    bool DeliverOne();

    std::unordered_map<LinearAddress, NativeHandler> code_;
    // Recently called code, in front of code_: a look-up there divides. Handlers are never
    // removed and their nodes never move, so a cached pointer stays valid.
    struct CodeCacheEntry {
        LinearAddress at = kMemorySize;  // no address
        const NativeHandler* handler = nullptr;
    };
    static constexpr size_t kCodeCacheSize = 64;
    mutable std::array<CodeCacheEntry, kCodeCacheSize> codeCache_{};
    std::vector<CallFrame> frames_;
    // The PC's I/O devices decode the low 10 address bits, so 400h ports cover the bus.
    static constexpr uint16_t kPortAddressMask = 0x03FF;
    std::array<PortDevice*, kPortAddressMask + 1> ports_{};

    // 8259: request, in-service and mask registers.
    uint8_t irr_ = 0;
    uint8_t isr_ = 0;
    uint8_t imr_ = 0;
    std::unique_ptr<PortDevice> picPorts_;

    Nanoseconds now_{0};
    uint64_t ticksRaised_ = 0;
    Nanoseconds nextTickDue_ = TickTime(1);  // when tick ticksRaised_ + 1 falls due
    uint64_t interruptsDelivered_ = 0;
    std::optional<Nanoseconds> wakeAt_;
    MachineHost* host_ = nullptr;
};

inline constexpr uint16_t kPicCommandPort = 0x20;
inline constexpr uint16_t kPicDataPort = 0x21;
inline constexpr uint8_t kPicEndOfInterrupt = 0x20;

}  // namespace kestrelon
