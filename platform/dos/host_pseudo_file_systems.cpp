// The pseudo file systems a walk leaves out, by statfs f_type (the magic numbers of
// linux/magic.h; three of them are not in every copy of that header).
#include "platform/dos/host_pseudo_file_systems.h"

#include <algorithm>
#include <array>

#include "platform/dos/host_system_calls.h"

namespace kestrelon::host {

namespace {

constexpr std::array<int64_t, 18> kPseudoFileSystems = {
    0x9FA0,      // proc
    0x62656572,  // sysfs
    0x1CD1,      // devpts
    0x27E0EB,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676C,  // pstore
    0xCAFE4A11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl (the FUSE control file system, not a FUSE mount)
    0x19800202,  // mqueue
    0x42494E4D,  // binfmt_misc
    0x0187,      // autofs: a mount point that is not mounted yet (a mounted one is its own type)
    0xDE5E81E4,  // efivarfs
    0xF97CFF8C,  // selinuxfs
    0x6E736673,  // nsfs
};

}  // namespace

bool IsKernelPseudoFileSystem(int64_t type) {
    // f_type is a signed word on some targets: compare its low 32 bits.
    const int64_t low = type & 0xFFFFFFFF;
    return std::find(kPseudoFileSystems.begin(), kPseudoFileSystems.end(), low) !=
           kPseudoFileSystems.end();
}

bool OnKernelPseudoFileSystem(int fd) {
    const SysResult<int64_t> type = FileSystemType(fd);
    return type.ok() && IsKernelPseudoFileSystem(type.value());
}

}  // namespace kestrelon::host
