// The tree scan: every directory of the current drive, depth first from the root, with the
// number and total size of its own files. An explicit stack of searches, one DTA a level, so
// the depth costs no recursion; no directory is entered through a symbolic link (a link to a
// file counts as that file), the table stops at 4,096 records, and a directory whose path would
// pass DOS's 63 characters is not entered.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "commands/tree_state.h"

namespace kestrelon {

struct CommandContext;

enum class ScanEnd : uint8_t { Complete, Full, Stopped };

// The status row of a directory the scan did not enter.
inline constexpr std::string_view kTooDeepText = "Too deep to enter";
enum class FoundKind : uint8_t { Nothing, File, Subdirectory };
enum class CountSize : uint8_t { No, Yes };

// Called every kScanProgressStep directories with the records so far; false stops the scan.
using ScanProgress = std::function<bool(CommandContext&, size_t records)>;
inline constexpr size_t kScanProgressStep = 256;

// Scans the current drive into shell.tree, replacing what it held.
ScanEnd ScanTree(CommandContext& shell, const ScanProgress& progress);

// The steps of the scan, on the entry the last search put in the DTA at dta.
FoundKind CountTreeEntry(CommandContext& shell, uint16_t dtaOffset, CountSize size,
                         TreeRecord& record);
void AppendTreeRecord(TreeState& tree, std::string_view name);
void DescendTreePath(TreeState& tree, std::string_view name);
void AscendTreePath(TreeState& tree);

}  // namespace kestrelon
