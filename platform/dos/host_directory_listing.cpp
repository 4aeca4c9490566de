// Reading a directory's names for its alias table.
#include "platform/dos/host_directory_listing.h"

namespace kestrelon::host {

// The names are packed together as they come (each name, a NUL and its type), then placed in
// a list allocated once at its size, so that a directory of many names never holds a list
// growing to twice their room.
SysResult<std::vector<AliasEntry>> ReadAliasNames(int fd) {
    std::string packed;
    size_t count = 0;
    TRY(ForEachDirectoryName(fd, [&](std::string_view name, uint8_t type) {
        packed.append(name);
        packed.push_back('\0');
        packed.push_back(static_cast<char>(type));
        ++count;
    }));
    std::vector<AliasEntry> names;
    names.reserve(count);
    for (size_t at = 0; at < packed.size();) {
        const size_t end = packed.find('\0', at);
        names.push_back(
            {packed.substr(at, end - at), {}, false, static_cast<uint8_t>(packed[end + 1])});
        at = end + 2;
    }
    return names;
}

}  // namespace kestrelon::host
