// A file system of its own mounted over a test directory, in a private mount namespace of the
// test process; where mounting is not allowed the test skips.
#pragma once

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace kestrelon::testing {

class PrivateMount {
  public:
    // Mounts `type` over `where`; Mounted() tells whether it worked, Why() why not.
    PrivateMount(const std::filesystem::path& where, const char* type) : where_(where) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount(type, where.c_str(), type, 0, nullptr) != 0) {
            why_ =
                std::string("mounting ") + type + " is not allowed here: " + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~PrivateMount() {
        if (mounted_) {
            umount2(where_.c_str(), MNT_DETACH);
        }
    }
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }
    bool MakeReadOnly() {
        return mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

  private:
    std::filesystem::path where_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace kestrelon::testing
