// A host directory's names as they were read at one moment, and what identifies the directory:
// what the directory cache builds an alias table from, whether it read them itself or the
// read-ahead read them for it.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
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

// An entry's stored DOS attributes as read, stamped with the entry's inode and change time as
// stat'ed before the read: a later change of the attributes moves the change time.
struct ListedAttribute {
    ino_t inode = 0;
    timespec changed{};
    std::optional<uint8_t> value;
};

struct DirectoryListing {
    timespec modified{};  // the directory's modification time, stat'ed before the names
    int64_t readAt = 0;   // the host clock before that stat, in nanoseconds
    std::vector<AliasEntry> names;
    std::unordered_map<std::string, ListedAttribute> attributes;  // by host name
};

// The directory's names in one pass over the open directory `fd`, in the host's order.
SysResult<std::vector<AliasEntry>> ReadAliasNames(int fd);

}  // namespace kestrelon::host
