// The MCB chain behind DOS functions 48h, 49h and 4Ah.
#include "platform/dos/dos_memory.h"

#include <algorithm>
#include <array>

namespace kestrelon {

namespace {

FarPtr FieldOf(uint16_t mcb, McbField field) {
    return FarPtr{mcb, static_cast<uint16_t>(field)};
}

}  // namespace

MemoryArena::MemoryArena(Memory& memory, uint16_t first, uint16_t end)
    : memory_(memory), first_(first), end_(end) {
    Reset();
}

void MemoryArena::Reset() {
    Write(Block{first_, kMcbLast, 0, static_cast<uint16_t>(end_ - first_ - 1)});
}

MemoryArena::Block MemoryArena::Read(uint16_t mcb) const {
    return Block{mcb, memory_.Read8(FieldOf(mcb, McbField::Kind)),
                 memory_.Read16(FieldOf(mcb, McbField::Owner)),
                 memory_.Read16(FieldOf(mcb, McbField::Size))};
}

void MemoryArena::Write(const Block& block) {
    memory_.Write8(FieldOf(block.mcb, McbField::Kind), block.kind);
    memory_.Write16(FieldOf(block.mcb, McbField::Owner), block.owner);
    memory_.Write16(FieldOf(block.mcb, McbField::Size), block.size);
    if (block.owner == 0) {
        std::array<uint8_t, 8> blank{};
        memory_.WriteBlock(FieldOf(block.mcb, McbField::Name), blank);
    }
}

bool MemoryArena::Coalesce() {
    uint32_t at = first_;
    while (true) {
        if (at >= end_) {
            return false;
        }
        Block block = Read(static_cast<uint16_t>(at));
        if (block.kind != kMcbMiddle && block.kind != kMcbLast) {
            return false;
        }
        uint32_t next = at + 1 + block.size;
        if (block.kind == kMcbLast) {
            return next <= end_;
        }
        if (next >= end_) {
            return false;
        }
        Block following = Read(static_cast<uint16_t>(next));
        if (following.kind != kMcbMiddle && following.kind != kMcbLast) {
            return false;
        }
        if (block.owner == 0 && following.owner == 0) {
            block.size = static_cast<uint16_t>(block.size + 1 + following.size);
            block.kind = following.kind;
            Write(block);
            continue;  // look at the same block again
        }
        at = next;
    }
}

bool MemoryArena::Find(uint16_t segment, Block& found) {
    uint32_t at = first_;
    while (at < end_) {
        Block block = Read(static_cast<uint16_t>(at));
        if (at + 1 == segment) {
            found = block;
            return true;
        }
        if (block.kind == kMcbLast) {
            break;
        }
        at += 1u + block.size;
    }
    return false;
}

void MemoryArena::Split(Block& block, uint16_t paragraphs) {
    if (block.size <= paragraphs) {
        return;
    }
    Block rest{static_cast<uint16_t>(block.mcb + 1 + paragraphs), block.kind, 0,
               static_cast<uint16_t>(block.size - paragraphs - 1)};
    block.kind = kMcbMiddle;
    block.size = paragraphs;
    Write(rest);
    Write(block);
}

uint16_t MemoryArena::LargestFree() {
    if (!Coalesce()) {
        return 0;
    }
    uint16_t largest = 0;
    uint32_t at = first_;
    while (true) {
        Block block = Read(static_cast<uint16_t>(at));
        if (block.owner == 0) {
            largest = std::max(largest, block.size);
        }
        if (block.kind == kMcbLast) {
            return largest;
        }
        at += 1u + block.size;
    }
}

ArenaResult MemoryArena::Allocate(uint16_t paragraphs, uint16_t owner) {
    if (!Coalesce()) {
        return MemoryError::ArenaTrashed;
    }
    uint32_t at = first_;
    uint16_t largest = 0;
    while (true) {
        Block block = Read(static_cast<uint16_t>(at));
        if (block.owner == 0) {
            if (block.size >= paragraphs) {
                Split(block, paragraphs);
                block.owner = owner;
                Write(block);
                return ArenaBlock{static_cast<uint16_t>(block.mcb + 1)};
            }
            largest = std::max(largest, block.size);
        }
        if (block.kind == kMcbLast) {
            break;
        }
        at += 1u + block.size;
    }
    return ArenaFailure(MemoryError::InsufficientMemory, largest);
}

Result<void, MemoryError> MemoryArena::Free(uint16_t segment) {
    if (!Coalesce()) {
        return MemoryError::ArenaTrashed;
    }
    Block block{};
    if (!Find(segment, block) || block.owner == 0) {
        return MemoryError::InvalidBlock;
    }
    block.owner = 0;
    Write(block);
    Coalesce();
    return {};
}

ArenaResult MemoryArena::Resize(uint16_t segment, uint16_t paragraphs) {
    if (!Coalesce()) {
        return MemoryError::ArenaTrashed;
    }
    Block block{};
    if (!Find(segment, block) || block.owner == 0) {
        return MemoryError::InvalidBlock;
    }
    if (paragraphs > block.size && block.kind == kMcbMiddle) {
        // Take the free block that follows, if there is one.
        Block following = Read(static_cast<uint16_t>(block.mcb + 1 + block.size));
        if (following.owner == 0) {
            uint32_t combined = uint32_t{block.size} + 1 + following.size;
            if (combined < paragraphs) {
                return ArenaFailure(MemoryError::InsufficientMemory,
                                    static_cast<uint16_t>(combined));
            }
            block.size = static_cast<uint16_t>(combined);
            block.kind = following.kind;
        }
    }
    if (paragraphs > block.size) {
        return ArenaFailure(MemoryError::InsufficientMemory, block.size);
    }
    Split(block, paragraphs);
    Write(block);
    Coalesce();
    return ArenaBlock{segment};
}

void MemoryArena::FreeOwnedBy(uint16_t owner) {
    if (!Coalesce()) {
        return;
    }
    uint32_t at = first_;
    while (true) {
        Block block = Read(static_cast<uint16_t>(at));
        if (block.owner == owner) {
            block.owner = 0;
            Write(block);
        }
        if (block.kind == kMcbLast) {
            break;
        }
        at += 1u + block.size;
    }
    Coalesce();
}

void MemoryArena::SetOwner(uint16_t segment, uint16_t owner, std::string_view name) {
    Block block{};
    if (!Find(segment, block)) {
        return;
    }
    block.owner = owner;
    Write(block);
    std::array<uint8_t, 8> field{};
    for (size_t i = 0; i < name.size() && i < field.size() && name[i] != '.'; ++i) {
        field[i] = static_cast<uint8_t>(name[i]);
    }
    memory_.WriteBlock(FieldOf(block.mcb, McbField::Name), field);
}

uint16_t MemoryArena::SizeOf(uint16_t segment) {
    Block block{};
    if (!Find(segment, block) || block.owner == 0) {
        return 0;
    }
    return block.size;
}

}  // namespace kestrelon
