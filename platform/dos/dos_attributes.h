// The attribute byte of a DOS directory entry: the bits that 43h, 3Ch and the searches take and
// give, and this kernel's one search bit above them. The kernel, the program's calls and the
// browser's entry record all read these bits from here.
#pragma once

#include <cstdint>

namespace kestrelon {

enum class FileAttribute : uint8_t {
    ReadOnly = 0x01,     // no write permission for the owner
    Hidden = 0x02,       // a dot name, or stored
    System = 0x04,       // stored
    VolumeLabel = 0x08,  // the configured label, in a root only
    Directory = 0x10,    // from the file type
    Archive = 0x20,      // stored; set for files without stored attributes
};

constexpr uint8_t AttributeBit(FileAttribute attribute) {
    return static_cast<uint8_t>(attribute);
}
constexpr uint8_t operator|(FileAttribute a, FileAttribute b) {
    return static_cast<uint8_t>(AttributeBit(a) | AttributeBit(b));
}
constexpr uint8_t operator|(uint8_t bits, FileAttribute b) {
    return static_cast<uint8_t>(bits | AttributeBit(b));
}
constexpr bool HasAttribute(uint8_t attributes, FileAttribute attribute) {
    return (attributes & AttributeBit(attribute)) != 0;
}

// The search attribute bits of this kernel, above the DOS ones, for the walk of a tree.
//
// 80h: the search
// leaves out directories reached through a symbolic link, so a walk never follows one (or
// loops), and the directories of the kernel's pseudo file systems (host_pseudo_file_systems.h).
// A link to a file inside the drive is found as that file, as the directory's listing shows it.
inline constexpr uint8_t kSearchWithoutLinks = 0x80;

// 40h (with 10h): the search returns every subdirectory, whatever its name, besides the
// entries that match the name or pattern: one search gives a walk both the files it looks for
// and the directories it goes into. The start's listing tells the entries' types (d_type), so
// an entry that does not match is read only where it may be a directory, and returned only if it
// is one as the search reaches it. No volume label, and no "." and ".." (a walk never enters
// them).
inline constexpr uint8_t kSearchEverySubdirectory = 0x40;

}  // namespace kestrelon
