// The system file table: what each open handle of every program refers to, a host file or a
// DOS device, with the number of handles that share it. The handle tables in the PSPs hold
// indexes into it.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dos/dos_devices.h"
#include "platform/dos/file_system.h"

namespace kestrelon {

struct OpenFileEntry {
    std::optional<HostFile> file;           // a host file, or
    DosDevice device = DosDevice::Console;  // the device when there is no file
    OpenAccess access = OpenAccess::ReadWrite;
    uint16_t references = 0;
    bool written = false;  // a file written through it since it was opened
};

inline constexpr uint8_t kUnusedHandle = 0xFF;

class OpenFileTable {
  public:
    // Returns the new entry's index, or nothing when the table is full.
    std::optional<uint8_t> Add(OpenFileEntry entry) {
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (entries_[i].references == 0) {
                entries_[i] = std::move(entry);
                entries_[i].references = 1;
                return static_cast<uint8_t>(i);
            }
        }
        if (entries_.size() >= kCapacity) {
            return std::nullopt;
        }
        entries_.push_back(std::move(entry));
        entries_.back().references = 1;
        return static_cast<uint8_t>(entries_.size() - 1);
    }
    OpenFileEntry* At(uint8_t index) {
        return index < entries_.size() && entries_[index].references > 0 ? &entries_[index]
                                                                         : nullptr;
    }
    void AddReference(uint8_t index) {
        if (OpenFileEntry* entry = At(index)) {
            ++entry->references;
        }
    }
    void Release(uint8_t index) {
        if (OpenFileEntry* entry = At(index)) {
            if (--entry->references == 0) {
                entry->file.reset();
            }
        }
    }

  private:
    static constexpr size_t kCapacity = 254;  // FFh marks an unused handle
    std::vector<OpenFileEntry> entries_;
};

}  // namespace kestrelon
