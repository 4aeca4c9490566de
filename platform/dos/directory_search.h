// A directory search as Find First starts it and Find Next continues it. The start takes only
// the names: the directory's entries in DOS-name order, as its alias table holds them at that
// moment, kept unchanged while the table moves on. Each entry's stat and stored attributes are
// read when the search reaches it, through the directory's own descriptor, so a search costs
// the names of the whole directory but the stats of the entries it returns only. An entry gone
// by then is passed over (never returned with what it held before), an entry whose type or
// attributes changed is judged as it is now, and an entry added after the start is seen by the
// next search.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/dos_error.h"
#include "platform/dos/host_alias_table.h"
#include "platform/dos/host_directory_cache.h"

namespace kestrelon {

struct FoundEntry {
    std::string name;  // "NAME.EXT" as DOS shows it, or "." / ".."
    uint8_t attributes = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint64_t size = 0;       // the real size: a DTA shows it clamped at FFFFFFFFh
    std::string hostName;    // the host's own name; empty where the DOS name is the only one
    uint64_t writeTime = 0;  // 100 ns units since 1601-01-01 (UTC)
    bool operator==(const FoundEntry&) const = default;
};

struct DirectorySearch {
    std::vector<FoundEntry> leading;  // the volume label, "." and "..", read at the start
    std::shared_ptr<const std::vector<host::AliasEntry>> entries;
    uint32_t begin = 0;  // the candidates: entries [begin, end)
    uint32_t end = 0;
    std::optional<FcbName> pattern;  // nothing: every candidate is a match by name
    bool patternTakesAll = false;    // the pattern is all wildcards ("*.*"): every name matches
    uint8_t searchAttribute = 0;
    uint8_t drive = 0;  // 0 = A
    host::DirectoryFd root;
    host::DirectoryFd directory;
    std::string relative;  // the directory below the drive's root
    host::DirectoryKey key{};
    mutable host::CachedDirectoryHint cached;  // where the cache keeps the directory's entry
    // For a walk's search, whether the directory lies on a pseudo file system itself: asked
    // when the search first meets a directory on its own device (most directories have none).
    mutable std::optional<bool> onPseudoFileSystem;
    DosError nothing = DosError::NoMoreFiles;  // what a search that finds nothing answers
    // The real clock when the search started, in nanoseconds: what the stored attributes it
    // reads are judged settled against (a time before the reads, so never too late).
    int64_t startedAt = 0;

    // Positions run over the leading entries, then over the candidates.
    uint32_t Positions() const { return static_cast<uint32_t>(leading.size()) + (end - begin); }
};

}  // namespace kestrelon
