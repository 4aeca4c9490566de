// The held names live in a fixed table of plain records. A signal may come between any two
// steps of the program, so a record is filled before it is marked used and unmarked before it
// is emptied; the clean-up reads only marked records and calls only async-signal-safe functions
// (fstatat, unlinkat), which is why it calls them directly and not through the wrappers of
// host_system_calls.h, which build strings.
#include "platform/dos/host_temporary_names.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <utility>

namespace kestrelon::host {
namespace {

constexpr size_t kHeldNames = 32;
constexpr size_t kLongestName = 15;  // an 8.3 name is at most 12

struct HeldRecord {
    volatile sig_atomic_t used = 0;
    int directory = -1;
    dev_t device = 0;
    ino_t inode = 0;
    char name[kLongestName + 1] = {};
};

HeldRecord gHeld[kHeldNames];

void RemoveIfStillHeld(HeldRecord& record) {
    struct stat now {};
    if (fstatat(record.directory, record.name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == record.device && now.st_ino == record.inode) {
        unlinkat(record.directory, record.name, 0);
    }
}

}  // namespace

std::optional<HeldTemporaryName> HeldTemporaryName::Hold(int directory, std::string_view name,
                                                         const struct stat& file) {
    if (name.size() > kLongestName) {
        return std::nullopt;
    }
    for (size_t slot = 0; slot < kHeldNames; ++slot) {
        HeldRecord& record = gHeld[slot];
        if (record.used != 0) {
            continue;
        }
        const int own = fcntl(directory, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            return std::nullopt;
        }
        record.directory = own;
        record.device = file.st_dev;
        record.inode = file.st_ino;
        name.copy(record.name, name.size());
        record.name[name.size()] = '\0';
        std::atomic_signal_fence(std::memory_order_seq_cst);
        record.used = 1;
        return HeldTemporaryName(slot);
    }
    return std::nullopt;
}

HeldTemporaryName::HeldTemporaryName(HeldTemporaryName&& other) noexcept
    : slot_(std::exchange(other.slot_, kNone)) {}

HeldTemporaryName& HeldTemporaryName::operator=(HeldTemporaryName&& other) noexcept {
    if (this != &other) {
        Forget();
        slot_ = std::exchange(other.slot_, kNone);
    }
    return *this;
}

HeldTemporaryName::~HeldTemporaryName() {
    Forget();
}

void HeldTemporaryName::RemoveNow() {
    if (slot_ != kNone) {
        RemoveIfStillHeld(gHeld[slot_]);
    }
    Forget();
}

void HeldTemporaryName::Forget() {
    if (slot_ == kNone) {
        return;
    }
    HeldRecord& record = gHeld[slot_];
    slot_ = kNone;
    record.used = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    close(record.directory);
    record.directory = -1;
}

void RemoveHeldTemporaryNames() {
    for (HeldRecord& record : gHeld) {
        if (record.used != 0) {
            RemoveIfStillHeld(record);
        }
    }
}

}  // namespace kestrelon::host
