// The kernel's pseudo file systems: /proc, /sys, /dev/pts, the cgroup trees and the like hold
// the kernel's own objects, not the user's files; a process directory per running process, a
// tree of devices and links that is huge and never holds still. A walk of a drive (Tree, Find)
// leaves their directories out. A tmpfs, devtmpfs, FUSE or network mount is none of these: it
// holds files like any disk.
#pragma once

#include <cstdint>

namespace kestrelon::host {

// Whether statfs's f_type names one of the kernel's pseudo file systems.
bool IsKernelPseudoFileSystem(int64_t type);

// Whether the file behind `fd` lies on one; a descriptor whose file system cannot be read
// counts as not.
bool OnKernelPseudoFileSystem(int fd);

}  // namespace kestrelon::host
