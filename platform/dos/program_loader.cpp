// The program loader: the PSP, function 4Bh, and program end. A child gets the largest free
// block; its end (an exception from INT 20h, 27h, 00h, 31h, 4Ch or Abort) unwinds to here,
// where DOS frees what the child owned, restores INT 22h-24h from its PSP, and gives the parent
// back its registers, PSP and DTA.
#include <algorithm>
#include <array>
#include <cctype>

#include "platform/dos/dos_kernel.h"
#include "platform/dos/dos_layout.h"

namespace kestrelon {

namespace {

constexpr uint16_t kSmallestProgram = 0x20;   // paragraphs: PSP and a little code
constexpr uint16_t kSmallestResident = 0x06;  // DOS keeps at least this much
constexpr uint8_t kIntOpcode = 0xCD;
constexpr uint8_t kFarReturnOpcode = 0xCB;
constexpr uint8_t kCarriageReturn = 0x0D;

// Function 4Bh parameter block.
enum class ExecField : uint8_t {
    Environment = 0x00,
    Tail = 0x02,
    FirstFcb = 0x06,
    SecondFcb = 0x0A,
};

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

std::string_view LastComponent(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

void ProgramRegistry::Add(std::string fileName, ModelledProgram program) {
    programs_[Upper(fileName)] = std::move(program);
}

const ModelledProgram* ProgramRegistry::Find(std::string_view path) const {
    std::string name = Upper(LastComponent(path));
    for (const std::string& candidate : {name, name + ".COM", name + ".EXE"}) {
        auto found = programs_.find(candidate);
        if (found != programs_.end()) {
            return &found->second;
        }
        if (name.find('.') != std::string::npos) {
            break;
        }
    }
    return nullptr;
}

std::string CommandTailOf(std::span<const std::string> arguments) {
    std::string tail;
    for (const std::string& argument : arguments) {
        if (!tail.empty()) {
            tail += ' ';
        }
        tail += argument;
    }
    if (tail.size() > dos::psp::kTailCapacity) {
        tail.resize(dos::psp::kTailCapacity);
    }
    return tail;
}

uint16_t Dos::BuildPsp(uint16_t segment, uint16_t memoryTop, uint16_t parent,
                       std::string_view tail) {
    namespace psp = dos::psp;
    Memory& memory = machine_.memory;
    std::array<uint8_t, 256> blank{};
    memory.WriteBlock(FarPtr{segment, 0}, blank);
    auto at = [segment](uint16_t offset) { return FarPtr{segment, offset}; };

    memory.Write8(at(psp::kTerminateInstruction), kIntOpcode);
    memory.Write8(at(psp::kTerminateInstruction + 1),
                  static_cast<uint8_t>(dos::DosVector::Terminate));
    memory.Write16(at(psp::kMemoryTop), memoryTop);
    memory.WriteFarPtr(at(psp::kTerminateAddress),
                       machine_.GetVector(static_cast<uint8_t>(dos::DosVector::TerminateAddress)));
    memory.WriteFarPtr(at(psp::kBreakAddress),
                       machine_.GetVector(static_cast<uint8_t>(dos::DosVector::Break)));
    memory.WriteFarPtr(at(psp::kCriticalErrorAddress),
                       machine_.GetVector(static_cast<uint8_t>(dos::DosVector::CriticalError)));
    memory.Write16(at(psp::kParent), parent);
    for (uint16_t i = 0; i < psp::kHandleSlots; ++i) {
        memory.Write8(at(static_cast<uint16_t>(psp::kHandleTable + i)), kUnusedHandle);
    }
    memory.Write16(at(psp::kEnvironment), 0);
    memory.Write16(at(psp::kHandleCount), psp::kHandleSlots);
    memory.WriteFarPtr(at(psp::kHandleTablePointer), at(psp::kHandleTable));
    memory.Write8(at(psp::kDosEntry), kIntOpcode);
    memory.Write8(at(psp::kDosEntry + 1), static_cast<uint8_t>(dos::DosVector::Function));
    memory.Write8(at(psp::kDosEntry + 2), kFarReturnOpcode);
    for (uint16_t fcb : {psp::kFirstFcb, psp::kSecondFcb}) {
        for (uint16_t i = 1; i < 12; ++i) {
            memory.Write8(at(static_cast<uint16_t>(fcb + i)), ' ');
        }
    }
    size_t length = std::min<size_t>(tail.size(), psp::kTailCapacity);
    memory.Write8(at(psp::kTailLength), static_cast<uint8_t>(length));
    for (size_t i = 0; i < length; ++i) {
        memory.Write8(at(static_cast<uint16_t>(psp::kTail + i)), static_cast<uint8_t>(tail[i]));
    }
    memory.Write8(at(static_cast<uint16_t>(psp::kTail + length)), kCarriageReturn);

    // The code behind the bytes: INT 20h at offset 0, INT 21h + RETF at 50h.
    machine_.PlaceHandler(at(psp::kTerminateInstruction), [segment](Machine& m) {
        m.cpu.code = FarPtr{segment, psp::kTerminateInstruction + 2};
        m.Interrupt(static_cast<uint8_t>(dos::DosVector::Terminate));
    });
    machine_.PlaceHandler(at(psp::kDosEntry), [segment](Machine& m) {
        m.cpu.code = FarPtr{segment, psp::kDosEntry + 2};
        m.Interrupt(static_cast<uint8_t>(dos::DosVector::Function));
    });
    return segment;
}

void Dos::RestoreVectorsFrom(uint16_t psp) {
    using dos::DosVector;
    const std::array<std::pair<DosVector, uint16_t>, 3> saved = {{
        {DosVector::TerminateAddress, dos::psp::kTerminateAddress},
        {DosVector::Break, dos::psp::kBreakAddress},
        {DosVector::CriticalError, dos::psp::kCriticalErrorAddress},
    }};
    for (const auto& [vector, offset] : saved) {
        machine_.SetVector(static_cast<uint8_t>(vector),
                           machine_.memory.ReadFarPtr(FarPtr{psp, offset}));
    }
}

// The child's memory (the largest free block), its PSP, its inherited handles and the FCBs
// given to it; the answer is its segment.
DosResult<uint16_t> Dos::CreateChild(std::string_view name, std::string_view tail,
                                     FarPtr fcbs[2]) {
    uint16_t size = arena_.LargestFree();
    if (size < kSmallestProgram) {
        return DosFailure{DosError::InsufficientMemory, std::nullopt};
    }
    ArenaResult block = arena_.Allocate(size, 0);
    if (!block.ok()) {
        return DosFailure{DosError::InsufficientMemory, std::nullopt};
    }
    uint16_t child = block.value().segment;
    arena_.SetOwner(child, child, Upper(LastComponent(name)));
    BuildPsp(child, static_cast<uint16_t>(child + size), currentPsp_, tail);
    InheritHandles(currentPsp_, child);
    const std::array<uint16_t, 2> fcbOffsets = {dos::psp::kFirstFcb, dos::psp::kSecondFcb};
    for (size_t i = 0; i < 2; ++i) {
        if (!fcbs[i].IsNull()) {
            std::array<uint8_t, 16> fcb{};
            machine_.memory.ReadBlock(fcbs[i], fcb);
            machine_.memory.WriteBlock(FarPtr{child, fcbOffsets[i]}, fcb);
        }
    }
    return child;
}

// Runs the program from just above its PSP with the registers DOS starts a program with, until
// it ends.
ProgramEnded Dos::CallProgram(const ModelledProgram& program, uint16_t child) {
    const FarPtr entry{static_cast<uint16_t>(child + dos::psp::kParagraphs), 0};
    machine_.PlaceHandler(entry, program.entry);
    Registers& cpu = machine_.cpu;
    cpu.ax = 0;
    cpu.bx = 0;
    cpu.cx = 0;
    cpu.dx = 0;
    cpu.ds = cpu.es = cpu.ss = child;
    cpu.sp = 0xFFFE;
    machine_.EnableInterrupts();

    ProgramEnded ended{ProgramExit{}, std::nullopt};
    try {
        machine_.FarCall(entry);
        // A program that returns has reached PSP:0, the INT 20h there.
        machine_.cpu.code = FarPtr{child, dos::psp::kTerminateInstruction};
        machine_.Interrupt(static_cast<uint8_t>(dos::DosVector::Terminate));
    } catch (const ProgramEnded& end) {
        ended = end;
    }
    return ended;
}

DosResult<ProgramExit> Dos::Run(const ModelledProgram& program, std::string_view name,
                                std::string_view tail, FarPtr fcbs[2]) {
    const uint16_t child = TRY(CreateChild(name, tail, fcbs));
    const Registers parentRegisters = machine_.cpu;
    const uint16_t parentPsp = currentPsp_;
    const FarPtr parentDta = dta_;
    struct Restore {
        Dos& dos;
        uint16_t psp;
        FarPtr dta;
        ~Restore() {
            dos.currentPsp_ = psp;
            dos.dta_ = dta;
        }
    } restore{*this, parentPsp, parentDta};

    currentPsp_ = child;
    dta_ = FarPtr{child, dos::psp::kDefaultDta};
    const ProgramEnded ended = CallProgram(program, child);

    RestoreVectorsFrom(child);
    if (!ended.residentParagraphs) {
        CloseAllHandles(child);
        longSearches_.CloseOwnedBy(child);
        arena_.FreeOwnedBy(child);
    }
    machine_.cpu = parentRegisters;
    lastExit_ = ended.exit;
    return ended.exit;
}

DosResult<ProgramExit> Dos::Execute(std::string_view path, FarPtr parameterBlock) {
    const ModelledProgram* program = programs_.Find(path);
    if (program == nullptr) {
        return DosFailure{DosError::FileNotFound, std::nullopt};
    }
    Memory& memory = machine_.memory;
    FarPtr tailAt = memory.ReadFarPtr(parameterBlock + static_cast<uint16_t>(ExecField::Tail));
    std::string tail;
    if (!tailAt.IsNull()) {
        uint8_t length = std::min<uint8_t>(memory.Read8(tailAt), dos::psp::kTailCapacity);
        for (uint16_t i = 0; i < length; ++i) {
            char c = static_cast<char>(memory.Read8(tailAt + static_cast<uint16_t>(1 + i)));
            if (c == '\r') {
                break;
            }
            tail += c;
        }
    }
    FarPtr fcbs[2] = {
        memory.ReadFarPtr(parameterBlock + static_cast<uint16_t>(ExecField::FirstFcb)),
        memory.ReadFarPtr(parameterBlock + static_cast<uint16_t>(ExecField::SecondFcb)),
    };
    return Run(*program, path, tail, fcbs);
}

DosResult<ProgramExit> Dos::RunProgram(const ModelledProgram& program, std::string_view name,
                                       std::string_view tail) {
    FarPtr fcbs[2] = {};
    return Run(program, name, tail, fcbs);
}

DosResult<ProgramExit> Dos::RunProgram(std::string_view fileName, std::string_view tail) {
    const ModelledProgram* program = programs_.Find(fileName);
    if (program == nullptr) {
        return DosFailure{DosError::FileNotFound, std::nullopt};
    }
    return RunProgram(*program, fileName, tail);
}

void Dos::EndProgram(ProgramExit exit) {
    throw ProgramEnded{exit, std::nullopt};
}

void Dos::KeepResident(uint8_t code, uint16_t paragraphs) {
    paragraphs = std::max(paragraphs, kSmallestResident);
    (void)ResizeMemory(currentPsp_, paragraphs);  // a size it cannot have leaves the block
    throw ProgramEnded{ProgramExit{code, ExitKind::KeepResident}, paragraphs};
}

ProgramExit Dos::TakeReturnCode() {
    return std::exchange(lastExit_, ProgramExit{});
}

}  // namespace kestrelon
