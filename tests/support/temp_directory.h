// Test fixtures over the host: a temporary directory removed with everything in it, and a wall
// clock that always reads the same local time.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/dos/dos_clock.h"

namespace kestrelon::testing_support {

class TempDirectory {
  public:
    explicit TempDirectory(std::string_view prefix = "kestrelon-test-") {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                (std::string(prefix) + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Thursday, February 29, 2024, 13:45:10.50.
class FixedWallClock : public WallClock {
  public:
    LocalDateTime Now() override { return LocalDateTime{2024, 2, 29, 13, 45, 10, 50}; }
};

}  // namespace kestrelon::testing_support
