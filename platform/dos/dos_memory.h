// The DOS memory arena: a chain of memory control blocks over conventional memory, the way
// functions 48h, 49h and 4Ah and the program loader share it. Each block is preceded by a
// 16-byte MCB: 'M' (or 'Z' for the last), the owner's PSP segment (0 = free), the size in
// paragraphs.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/memory.h"
#include "platform/result.h"

namespace kestrelon {

enum class MemoryError : uint8_t {
    ArenaTrashed = 0x07,        // the chain is broken
    InsufficientMemory = 0x08,  // largest free block reported alongside
    InvalidBlock = 0x09,        // not the segment of an allocated block
};

struct ArenaBlock {
    uint16_t segment = 0;  // the block's first paragraph (after its MCB)
};

struct ArenaFailure {
    ArenaFailure(MemoryError failed, uint16_t most = 0) : error(failed), largest(most) {}
    MemoryError error;
    uint16_t largest = 0;  // with InsufficientMemory: the most that could be had
};

using ArenaResult = Result<ArenaBlock, ArenaFailure>;

// MCB fields.
enum class McbField : uint8_t {
    Kind = 0x00,   // 'M' or 'Z'
    Owner = 0x01,  // PSP segment, 0 = free
    Size = 0x03,   // paragraphs after the MCB
    Name = 0x08,   // 8 bytes: the owner's program name
};

inline constexpr uint8_t kMcbMiddle = 'M';
inline constexpr uint8_t kMcbLast = 'Z';

class MemoryArena {
  public:
    // The arena runs from the MCB at `first` up to (not including) segment `end`.
    MemoryArena(Memory& memory, uint16_t first, uint16_t end);

    void Reset();
    // First fit; the owner is written into the MCB.
    ArenaResult Allocate(uint16_t paragraphs, uint16_t owner);
    // The largest block that can be allocated now.
    uint16_t LargestFree();
    Result<void, MemoryError> Free(uint16_t segment);
    // Shrinks or grows in place; growing fails with the largest size possible in place.
    ArenaResult Resize(uint16_t segment, uint16_t paragraphs);
    void FreeOwnedBy(uint16_t owner);
    void SetOwner(uint16_t segment, uint16_t owner, std::string_view name);

    // Size of an allocated block, 0 if the segment is no block.
    uint16_t SizeOf(uint16_t segment);

  private:
    struct Block {
        uint16_t mcb;
        uint8_t kind;
        uint16_t owner;
        uint16_t size;
    };
    Block Read(uint16_t mcb) const;
    void Write(const Block& block);
    // Merges runs of free blocks; false when the chain is broken.
    bool Coalesce();
    // The block whose data starts at `segment`, if the chain holds it.
    bool Find(uint16_t segment, Block& found);
    void Split(Block& block, uint16_t paragraphs);

    Memory& memory_;
    uint16_t first_;
    uint16_t end_;
};

}  // namespace kestrelon
