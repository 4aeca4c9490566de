// A file of a given size (5 GiB and more) made without writing its bytes: sparse, where the
// file system allows it. The tests that need one skip where it refuses.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

namespace kestrelon::testing_support {

// Nothing when the file is made; otherwise why not, for GTEST_SKIP.
inline std::optional<std::string> MakeSparseFile(const std::filesystem::path& path, uint64_t size) {
    std::ofstream(path, std::ios::binary | std::ios::app).close();
    std::error_code refused;
    std::filesystem::resize_file(path, size, refused);
    if (refused) {
        return "the file system refuses a file of " + std::to_string(size) +
               " bytes: " + refused.message();
    }
    return std::nullopt;
}

}  // namespace kestrelon::testing_support
