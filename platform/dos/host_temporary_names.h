// The names of the temporary files that the back end made under a name of their own (where the
// file system gives no unnamed files) and has not yet given a final name or removed. They are
// kept in static storage that a signal handler can reach, so that a process ended by a signal
// removes them before it ends (RemoveTemporaryFilesLeft in file_system.h).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <optional>
#include <string_view>

namespace kestrelon::host {

// One held name: the directory it is in (a descriptor of its own), the name and the file's
// identity, so that the clean-up never removes a file that took the name since. Forgotten
// (never removed) when it is destroyed.
class HeldTemporaryName {
  public:
    // Nothing when every place is taken or the directory cannot be duplicated.
    static std::optional<HeldTemporaryName> Hold(int directory, std::string_view name,
                                                 const struct stat& file);

    HeldTemporaryName(HeldTemporaryName&& other) noexcept;
    HeldTemporaryName& operator=(HeldTemporaryName&& other) noexcept;
    HeldTemporaryName(const HeldTemporaryName&) = delete;
    HeldTemporaryName& operator=(const HeldTemporaryName&) = delete;
    ~HeldTemporaryName();

    // Removes the file under the name, if it is still the one held, and forgets the name.
    void RemoveNow();

  private:
    static constexpr size_t kNone = static_cast<size_t>(-1);
    explicit HeldTemporaryName(size_t slot) : slot_(slot) {}
    void Forget();

    size_t slot_ = kNone;
};

// Async-signal-safe: removes every held file (the names stay held, for a process that ends).
void RemoveHeldTemporaryNames();

}  // namespace kestrelon::host
