#include "platform/machine.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace kestrelon {

namespace {

constexpr Nanoseconds kPortReadTime{4000};
constexpr uint16_t kIretFlags =
    static_cast<uint16_t>(Flag::Interrupt) | static_cast<uint16_t>(Flag::Trap);

}  // namespace

// Ports 20h and 21h of the 8259: the non-specific end of interrupt and the mask register.
// Initialisation words are accepted and ignored; the BIOS set-up is fixed.
class Machine::PicPorts : public PortDevice {
  public:
    explicit PicPorts(Machine& machine) : machine_(machine) {}

    uint8_t In(uint16_t port) override {
        return port == kPicDataPort ? machine_.imr_ : machine_.irr_;
    }
    void Out(uint16_t port, uint8_t value) override {
        if (port == kPicDataPort) {
            machine_.imr_ = value;
        } else if (value == kPicEndOfInterrupt && machine_.isr_ != 0) {
            // Clears the highest-priority (lowest-numbered) line in service.
            machine_.isr_ &= static_cast<uint8_t>(machine_.isr_ - 1);
        }
    }

  private:
    Machine& machine_;
};

Machine::Machine() : picPorts_(std::make_unique<PicPorts>(*this)) {
    ConnectPort(kPicCommandPort, picPorts_.get());
    ConnectPort(kPicDataPort, picPorts_.get());
}

void Machine::PlaceHandler(FarPtr at, NativeHandler handler) {
    code_[at.Linear()] = std::move(handler);
}

bool Machine::HasCode(FarPtr at) const {
    return code_.contains(at.Linear());
}

const NativeHandler& Machine::CodeAt(FarPtr at) const {
    const LinearAddress linear = at.Linear();
    CodeCacheEntry& cached = codeCache_[(linear ^ (linear >> 6)) % kCodeCacheSize];
    if (cached.at == linear) {
        return *cached.handler;
    }
    auto found = code_.find(linear);
    if (found == code_.end()) {
        throw NoCodeAtAddress{at};
    }
    cached = CodeCacheEntry{linear, &found->second};
    return found->second;
}

FarPtr Machine::GetVector(uint8_t vector) const {
    return memory.ReadFarPtr(FarPtr{0, static_cast<uint16_t>(vector * 4)});
}

void Machine::SetVector(uint8_t vector, FarPtr handler) {
    memory.WriteFarPtr(FarPtr{0, static_cast<uint16_t>(vector * 4)}, handler);
}

void Machine::RunFrame(CallKind kind, uint8_t vector, FarPtr target) {
    const NativeHandler& handler = CodeAt(target);
    // Built here and copied in, not read back: reading the just-written entry stalls the store.
    const CallFrame pushed{kind, vector, cpu.code, cpu.flags, target};
    frames_.push_back(pushed);
    if (kind == CallKind::Interrupt) {
        cpu.flags &= static_cast<uint16_t>(~kIretFlags);
    }
    cpu.code = target;
    // Unwinding (a program's end) pops the frame too; the loader then sets the registers.
    struct Pop {
        std::vector<CallFrame>& frames;
        ~Pop() { frames.pop_back(); }
    } pop{frames_};
    handler(*this);
    cpu.code = pushed.returnAddress;
    if (kind != CallKind::FarCall) {
        cpu.flags =
            static_cast<uint16_t>((cpu.flags & ~kIretFlags) | (pushed.pushedFlags & kIretFlags));
    }
}

void Machine::Interrupt(uint8_t vector) {
    DeliverPendingInterrupts();
    RunFrame(CallKind::Interrupt, vector, GetVector(vector));
}

void Machine::SimulateInterrupt(FarPtr target) {
    DeliverPendingInterrupts();
    RunFrame(CallKind::SimulatedInt, 0, target);
}

void Machine::FarCall(FarPtr target) {
    DeliverPendingInterrupts();
    RunFrame(CallKind::FarCall, 0, target);
}

void Machine::Jump(FarPtr target) {
    const NativeHandler& handler = CodeAt(target);
    FarPtr previous = cpu.code;
    if (!frames_.empty()) {
        frames_.back().handler = target;
    }
    cpu.code = target;
    handler(*this);
    cpu.code = previous;
}

void Machine::RequestIrq(int line) {
    irr_ |= static_cast<uint8_t>(1u << line);
}

bool Machine::DeliverOne() {
    if (!InterruptsEnabled()) {
        return false;
    }
    if (now_ >= nextTickDue_) {
        irr_ |= 0x01;
    }
    uint8_t requested = irr_ & static_cast<uint8_t>(~imr_);
    if (requested == 0) {
        return false;
    }
    int line = std::countr_zero(requested);
    // A line in service blocks itself and every line of lower priority.
    if (isr_ != 0 && line >= std::countr_zero(isr_)) {
        return false;
    }
    uint8_t bit = static_cast<uint8_t>(1u << line);
    irr_ &= static_cast<uint8_t>(~bit);
    isr_ |= bit;
    if (line == 0) {
        ++ticksRaised_;
        nextTickDue_ = TickTime(ticksRaised_ + 1);
    }
    ++interruptsDelivered_;
    // A well-behaved handler saves what it uses and returns with IRET: the interrupted code
    // sees its registers unchanged.
    Registers interrupted = cpu;
    RunFrame(CallKind::Interrupt, static_cast<uint8_t>(8 + line),
             GetVector(static_cast<uint8_t>(8 + line)));
    cpu = interrupted;
    return true;
}

void Machine::DeliverPendingInterrupts() {
    // Every call boundary comes here; most find nothing to deliver.
    if (!InterruptsEnabled() || (irr_ == 0 && now_ < nextTickDue_)) {
        return;
    }
    while (DeliverOne()) {
    }
}

uint8_t Machine::In(uint16_t port) {
    now_ += kPortReadTime;
    DeliverPendingInterrupts();
    PortDevice* device = ports_[port & kPortAddressMask];
    return device == nullptr ? 0xFF : device->In(port);
}

uint8_t Machine::PollPort(uint16_t port, uint8_t mask, uint8_t want, int limit) {
    uint8_t value = 0xFF;
    for (int reads = 0; reads < limit;) {
        value = In(port);
        ++reads;
        if ((value & mask) == want) {
            break;
        }
        const PortDevice* device = ports_[port & kPortAddressMask];
        std::optional<Nanoseconds> until =
            device == nullptr ? std::nullopt : device->SteadyUntil(port, mask, now_);
        if (!until) {
            continue;
        }
        // A tick that falls due first is taken by the read that would take it; one already
        // due is held back (interrupts off, masked or in service) and stays so while polling.
        if (nextTickDue_ > now_) {
            until = std::min(*until, nextTickDue_);
        }
        // The reads before the first at or after `until` answer as this one did in the bits of
        // `mask`; the loop's last read is made, for the whole of its answer.
        const int64_t same =
            std::min<int64_t>((*until - now_ + kPortReadTime - Nanoseconds{1}) / kPortReadTime - 1,
                              limit - reads - 1);
        if (same > 0) {
            now_ += same * kPortReadTime;
            reads += static_cast<int>(same);
        }
    }
    return value;
}

void Machine::Out(uint16_t port, uint8_t value) {
    DeliverPendingInterrupts();
    PortDevice* device = ports_[port & kPortAddressMask];
    if (device != nullptr) {
        device->Out(port, value);
    }
}

uint16_t Machine::In16(uint16_t port) {
    uint8_t low = In(port);
    return static_cast<uint16_t>(low | (In(static_cast<uint16_t>(port + 1)) << 8));
}

void Machine::Out16(uint16_t port, uint16_t value) {
    Out(port, static_cast<uint8_t>(value));
    Out(static_cast<uint16_t>(port + 1), static_cast<uint8_t>(value >> 8));
}

void Machine::ConnectPort(uint16_t port, PortDevice* device) {
    ports_[port & kPortAddressMask] = device;
}

void Machine::AdvanceTo(Nanoseconds time) {
    if (time > now_) {
        now_ = time;
    }
}

void Machine::WakeAt(Nanoseconds time) {
    if (!wakeAt_ || time < *wakeAt_) {
        wakeAt_ = time;
    }
}

void Machine::Idle() {
    uint64_t before = interruptsDelivered_;
    DeliverPendingInterrupts();
    if (interruptsDelivered_ != before) {
        return;
    }
    std::optional<Nanoseconds> deadline = std::exchange(wakeAt_, std::nullopt);
    if (host_ != nullptr) {
        host_->WaitForEvent(*this, deadline);
    } else if (deadline) {
        AdvanceTo(*deadline);
    } else {
        throw MachineDeadlock{};
    }
    DeliverPendingInterrupts();
}

}  // namespace kestrelon
