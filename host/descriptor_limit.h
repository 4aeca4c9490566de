// The process's limit of open descriptors, raised for the run: the DOS back end keeps open a
// descriptor of each directory a walk goes through, a few thousand of them, where the soft
// limit is often 1,024. A program the run starts gets the limit the process had.
#pragma once

#include <sys/resource.h>

#include <optional>

namespace kestrelon {

class RaisedDescriptorLimit {
  public:
    // Raises the soft limit to kWanted, or to the hard limit where that is lower; never
    // lowers it.
    RaisedDescriptorLimit();
    // Puts the limit back as it was.
    ~RaisedDescriptorLimit();
    RaisedDescriptorLimit(const RaisedDescriptorLimit&) = delete;
    RaisedDescriptorLimit& operator=(const RaisedDescriptorLimit&) = delete;

    // The limit as it was, when it was raised: the one a child must get.
    const std::optional<rlimit>& Original() const { return original_; }

    // Twice the directory descriptors the back end keeps at most.
    static constexpr rlim_t kWanted = 8192;

  private:
    std::optional<rlimit> original_;
};

}  // namespace kestrelon
