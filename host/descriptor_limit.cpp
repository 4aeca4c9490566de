// Raising the process's descriptor limit for the run.
#include "host/descriptor_limit.h"

#include <algorithm>

#include "host/system_calls.h"

namespace kestrelon {

RaisedDescriptorLimit::RaisedDescriptorLimit() {
    const host::SysResult<rlimit> current = host::GetDescriptorLimit();
    if (!current.ok() || current.value().rlim_cur == RLIM_INFINITY ||
        current.value().rlim_cur >= kWanted) {
        return;
    }
    rlimit raised = current.value();
    raised.rlim_cur = current.value().rlim_max == RLIM_INFINITY
                          ? kWanted
                          : std::min(kWanted, current.value().rlim_max);
    if (raised.rlim_cur > current.value().rlim_cur && host::SetDescriptorLimit(raised).ok()) {
        original_ = current.value();
    }
}

RaisedDescriptorLimit::~RaisedDescriptorLimit() {
    if (original_) {
        [[maybe_unused]] const host::SysStatus restored = host::SetDescriptorLimit(*original_);
    }
}

}  // namespace kestrelon
