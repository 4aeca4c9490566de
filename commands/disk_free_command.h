// The Disk free space window (F2): a drive asked for, then its free space, geometry and total
// size until a key.
#pragma once

#include <cstdint>
#include <string>

namespace kestrelon {

struct CommandContext;

// The five figures of the window, in bytes and counts of the whole drive.
struct DiskFigures {
    uint64_t freeBytes = 0;
    uint64_t bytesPerSector = 0;
    uint64_t sectorsPerCluster = 0;
    uint64_t totalClusters = 0;
    uint64_t totalBytes = 0;
};

// Cells from a figure's first column (61) to the last inside the frame (69).
inline constexpr size_t kFigureCells = 9;

// A figure in a field of `templateWidth` zeros: right-aligned with leading zeros; wider, it
// runs on to the ninth cell; wider still, it is shown in steps of 1,024 with K, M, G or T
// after at most 8 digits ("2097152M").
std::string FigureText(uint64_t value, size_t templateWidth);

void DiskFreeCommand(CommandContext& shell);

}  // namespace kestrelon
