// The handles of DOS 7's long-name searches.
#include "platform/dos/long_searches.h"

#include <algorithm>
#include <utility>

namespace kestrelon {

std::optional<uint16_t> LongSearches::Add(LongSearch search) {
    auto free = std::find_if(slots_.begin(), slots_.end(),
                             [](const std::optional<LongSearch>& slot) { return !slot; });
    if (free == slots_.end()) {
        if (slots_.size() >= kLongSearchCapacity) {
            return std::nullopt;
        }
        free = slots_.emplace(slots_.end());
    }
    free->emplace(std::move(search));
    return static_cast<uint16_t>(free - slots_.begin() + 1);
}

LongSearch* LongSearches::Find(uint16_t handle) {
    if (handle == 0 || handle > slots_.size() || !slots_[handle - 1]) {
        return nullptr;
    }
    return &*slots_[handle - 1];
}

bool LongSearches::Close(uint16_t handle) {
    if (Find(handle) == nullptr) {
        return false;
    }
    slots_[handle - 1].reset();
    return true;
}

void LongSearches::CloseOwnedBy(uint16_t psp) {
    for (std::optional<LongSearch>& slot : slots_) {
        if (slot && slot->owner == psp) {
            slot.reset();
        }
    }
}

size_t LongSearches::Count() const {
    return static_cast<size_t>(
        std::count_if(slots_.begin(), slots_.end(),
                      [](const std::optional<LongSearch>& slot) { return slot.has_value(); }));
}

}  // namespace kestrelon
