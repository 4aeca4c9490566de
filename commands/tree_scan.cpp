// The tree scan over DOS Find First / Find Next.
#include "commands/tree_scan.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "commands/command_context.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dta_layout.h"
#include "platform/services/dos_calls.h"
#include "platform/services/dos_long_find_calls.h"
#include "platform/services/shell_data.h"

namespace kestrelon {
namespace {

// Read-only, hidden, system and directory entries, and no directory reached through a link
// (so the walk never follows one; a link to a file counts as that file).
constexpr uint16_t kTreeSearchAttribute = FileAttribute::ReadOnly | FileAttribute::Hidden |
                                          FileAttribute::System | FileAttribute::Directory |
                                          kSearchWithoutLinks;
constexpr size_t kLongestDirectory = 63;  // DOS's limit on a directory's path text
constexpr std::string_view kAllFiles = "*.*";
constexpr std::string_view kRootName = "[ROOT]";
constexpr uint8_t kIndentStep = 2;

uint16_t LevelDta(size_t level) {
    return shell_data::TreeDta(level);
}

FarPtr DtaField16(CommandContext& shell, uint16_t dta, DtaField field) {
    return shell.Data(static_cast<uint16_t>(dta + static_cast<uint16_t>(field)));
}

// The length of the directory text treeSearchPath lists: "\A\B\*.*" is "A\B", 3.
size_t DirectoryLength(const TreeState& tree) {
    const size_t withoutPattern = tree.treeSearchPath.size() - kAllFiles.size();
    return withoutPattern <= 1 ? 0 : withoutPattern - 2;
}

size_t DecimalWidth(uint64_t value) {
    char digits[24];
    return static_cast<size_t>(std::to_chars(std::begin(digits), std::end(digits), value).ptr -
                               digits);
}

uint8_t StatusWidth(const TreeRecord& record) {
    if (record.kind == TreeRecordKind::TooDeep) {
        return static_cast<uint8_t>(kTooDeepText.size());
    }
    constexpr size_t kWords = 12;  // " Files" and " Bytes"
    return static_cast<uint8_t>(DecimalWidth(record.fileCount) + DecimalWidth(record.byteTotal) +
                                kWords);
}

// The found entry's size. The DTA holds 32 bits and stops at FFFFFFFFh, so a file that shows
// that figure (4 GiB - 1 or more) has its real size asked through the long-name search on its
// own name; the DTA's figure stands where that search fails.
uint64_t FoundSize(CommandContext& shell, uint16_t dta) {
    constexpr uint32_t kClampedSize = 0xFFFFFFFF;
    const Memory& memory = shell.machine.memory;
    const FarPtr at = DtaField16(shell, dta, DtaField::Size);
    const uint32_t bytes = uint32_t{memory.Read16(at)} | uint32_t{memory.Read16(at + 2)} << 16;
    if (bytes != kClampedSize) {
        return bytes;
    }
    const std::string& searchPath = shell.tree.treeSearchPath;
    const std::string path =
        searchPath.substr(0, searchPath.size() - kAllFiles.size()) +
        memory.ReadString(DtaField16(shell, dta, DtaField::Name), kDtaNameBytes - 1);
    const DosResult<uint64_t> real = DosFileSize(shell.services, path);
    return real.ok() ? real.value() : bytes;
}

}  // namespace

FoundKind CountTreeEntry(CommandContext& shell, uint16_t dta, CountSize size, TreeRecord& record) {
    Memory& memory = shell.machine.memory;
    if (size == CountSize::Yes &&
        __builtin_add_overflow(record.byteTotal, FoundSize(shell, dta), &record.byteTotal)) {
        record.byteTotal = UINT64_MAX;
    }
    const uint8_t first = memory.Read8(DtaField16(shell, dta, DtaField::Name));
    if (first == '.') {
        return FoundKind::Nothing;
    }
    if (HasAttribute(memory.Read8(DtaField16(shell, dta, DtaField::Attribute)),
                     FileAttribute::Directory)) {
        return FoundKind::Subdirectory;
    }
    if (record.fileCount != UINT32_MAX) {
        ++record.fileCount;
    }
    return FoundKind::File;
}

void AppendTreeRecord(TreeState& tree, std::string_view name) {
    TreeRecord record;
    record.indent = tree.treeIndent;
    const size_t length = std::min(name.size(), record.name.size() - 1);
    std::copy_n(name.begin(), length, record.name.begin());
    tree.treeRecords.push_back(record);
    tree.treeMaxIndent = std::max(tree.treeMaxIndent, tree.treeIndent);
}

void DescendTreePath(TreeState& tree, std::string_view name) {
    std::string& path = tree.treeSearchPath;
    path.resize(path.size() - kAllFiles.size());
    path += name;
    path += "\\";
    path += kAllFiles;
}

void AscendTreePath(TreeState& tree) {
    std::string& path = tree.treeSearchPath;
    // "\A\B\*.*": the backslash before B is the one to keep.
    const size_t pattern = path.size() - kAllFiles.size();
    const size_t cut = path.rfind('\\', pattern >= 2 ? pattern - 2 : 0);
    path.replace(cut == std::string::npos ? 0 : cut + 1, std::string::npos, kAllFiles);
}

namespace {

// The table emptied, with the root's record and the search path of the root.
void StartScan(TreeState& tree) {
    tree.treeRecords.clear();
    tree.treeRecords.reserve(kTreeCapacity);
    tree.treeMaxIndent = 0;
    tree.treeIndent = 0;
    tree.treeSearchPath = "\\";
    tree.treeSearchPath += kAllFiles;
    AppendTreeRecord(tree, kRootName);
}

// Where the scan stands: the record each level's files count into, the directories entered,
// and the level whose DTA DOS has now (a Find Next there needs no Set DTA first; nothing the
// scan calls between two of its searches sets another, but the progress call might).
struct ScanWalk {
    std::vector<size_t> owner = {0};
    size_t directories = 0;
    std::optional<size_t> dtaLevel;
};

enum class Descent : uint8_t { Entered, Passed, Full, Stopped };

// A subdirectory found at `level`: its record, and the scan goes into it where DOS can; a table
// that is full, or a progress call that says so, ends the scan.
Descent EnterFound(CommandContext& shell, ScanWalk& walk, const std::string& name,
                   const ScanProgress& progress) {
    TreeState& tree = shell.tree;
    const size_t level = walk.owner.size() - 1;
    const size_t below = DirectoryLength(tree) + (level == 0 ? 0 : 1) + name.size();
    if (tree.treeRecords.size() == kTreeCapacity) {
        return Descent::Full;
    }
    tree.treeIndent = static_cast<uint8_t>(kIndentStep * (level + 1));
    AppendTreeRecord(tree, name);
    if (below > kLongestDirectory || level + 1 >= kTreeLevels) {
        // Shown in its place, and not entered: DOS could not reach it.
        tree.treeRecords.back().kind = TreeRecordKind::TooDeep;
        return Descent::Passed;
    }
    DescendTreePath(tree, name);
    walk.owner.push_back(tree.treeRecords.size() - 1);
    if (++walk.directories % kScanProgressStep == 0 && progress) {
        walk.dtaLevel.reset();
        if (!progress(shell, tree.treeRecords.size())) {
            return Descent::Stopped;
        }
    }
    return Descent::Entered;
}

bool FindFirstAt(CommandContext& shell, ScanWalk& walk, size_t level) {
    walk.dtaLevel = level;
    return DosFindFirstIn(shell.services, shell.Data(LevelDta(level)), shell.tree.treeSearchPath,
                          kTreeSearchAttribute)
        .ok();
}

bool FindNextAt(CommandContext& shell, ScanWalk& walk, size_t level) {
    if (walk.dtaLevel == level) {
        return DosFindNext(shell.services).ok();
    }
    walk.dtaLevel = level;
    return DosFindNextIn(shell.services, shell.Data(LevelDta(level))).ok();
}

void MeasureStatusWidth(TreeState& tree) {
    tree.treeStatusWidth = 0;
    for (const TreeRecord& record : tree.treeRecords) {
        tree.treeStatusWidth = std::max(tree.treeStatusWidth, StatusWidth(record));
    }
}

}  // namespace

ScanEnd ScanTree(CommandContext& shell, const ScanProgress& progress) {
    TreeState& tree = shell.tree;
    StartScan(tree);
    ScanWalk walk;
    ScanEnd end = ScanEnd::Complete;
    bool found = FindFirstAt(shell, walk, 0);
    while (end == ScanEnd::Complete) {
        const size_t level = walk.owner.size() - 1;
        if (!found) {
            if (level == 0) {
                break;
            }
            walk.owner.pop_back();
            AscendTreePath(tree);
            found = FindNextAt(shell, walk, level - 1);
            continue;
        }
        const uint16_t dta = LevelDta(level);
        TreeRecord& record = tree.treeRecords[walk.owner.back()];
        if (CountTreeEntry(shell, dta, CountSize::Yes, record) == FoundKind::Subdirectory) {
            const std::string name = shell.machine.memory.ReadString(
                DtaField16(shell, dta, DtaField::Name), kDtaNameBytes - 1);
            switch (EnterFound(shell, walk, name, progress)) {
                case Descent::Entered:
                    found = FindFirstAt(shell, walk, level + 1);
                    continue;
                case Descent::Full:
                    end = ScanEnd::Full;
                    continue;
                case Descent::Stopped:
                    end = ScanEnd::Stopped;
                    continue;
                case Descent::Passed:
                    break;
            }
        }
        found = FindNextAt(shell, walk, level);
    }
    MeasureStatusWidth(tree);
    return end;
}

}  // namespace kestrelon
