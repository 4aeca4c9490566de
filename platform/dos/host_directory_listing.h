// What identifies a host directory, its names as read at one moment, and the stamps under which
// the directory cache trusts what it read: shared by the cache and the read-ahead.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos/host_alias_table.h"

namespace kestrelon::host {

using DirectoryKey = std::pair<dev_t, ino_t>;

struct DirectoryKeyHash {
    size_t operator()(const DirectoryKey& key) const {
        return std::hash<ino_t>{}(key.second) ^
               (std::hash<dev_t>{}(key.first) * 0x9E3779B97F4A7C15u);
    }
};

// A name in a directory.
using NameInDirectory = std::pair<DirectoryKey, std::string>;
// The same, to look one up by without a copy of the name.
using NameInDirectoryView = std::pair<DirectoryKey, std::string_view>;

struct NameInDirectoryHash {
    using is_transparent = void;
    size_t operator()(const NameInDirectoryView& key) const {
        return DirectoryKeyHash{}(key.first) ^ std::hash<std::string_view>{}(key.second);
    }
    size_t operator()(const NameInDirectory& key) const {
        return (*this)(NameInDirectoryView{key.first, key.second});
    }
};

struct NameInDirectoryEqual {
    using is_transparent = void;
    bool operator()(const NameInDirectoryView& a, const NameInDirectoryView& b) const {
        return a == b;
    }
};

// Whether a file system timestamp read at `now` (host nanoseconds) can be trusted to move with
// the next change. Coarse file system clocks (a kernel tick, or a server's clock) stamp changes
// made within the same tick alike; two seconds is beyond any of them, so until a timestamp is
// older than that, what was read under it is read again and compared.
inline bool Settled(const timespec& stamp, int64_t now) {
    constexpr int64_t kSettleNanoseconds = 2'000'000'000;
    return now - (static_cast<int64_t>(stamp.tv_sec) * 1'000'000'000 + stamp.tv_nsec) >
           kSettleNanoseconds;
}

inline bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// An entry's stored DOS attributes as read, stamped with the entry's inode and change time as
// stat'ed before the read: a later change of the attributes moves the change time. They are
// kept by the entry's device and inode (the file's own, whatever names it has), as a
// DirectoryKey is for a directory.
struct StoredAttribute {
    ino_t inode = 0;
    timespec changed{};
    bool settled = false;
    std::optional<uint8_t> value;
};

// A directory read by the read-ahead: its alias table built from its names, and its entries'
// stored attributes, each under the stamp it was read with.
struct DirectoryListing {
    timespec modified{};   // the directory's modification time, stat'ed before the names
    bool settled = false;  // that time had settled when the names were read
    AliasTable table;
    std::unordered_map<DirectoryKey, StoredAttribute, DirectoryKeyHash> attributes;
};

// The directory's names in one pass over the open directory `fd`, in the host's order.
SysResult<std::vector<AliasEntry>> ReadAliasNames(int fd);

}  // namespace kestrelon::host
