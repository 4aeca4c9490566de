// A file of a given size (5 GiB and more) made without writing its bytes: sparse, where the
// file system allows it. The tests that need one skip where it refuses. And how much of a
// file is really on the disk.
#pragma once

#include <sys/stat.h>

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

// The bytes the file system has given the file (st_blocks), 0 where it cannot say: a hole
// holds none.
inline uint64_t AllocatedBytes(const std::filesystem::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_blocks) * 512 : 0;
}

}  // namespace kestrelon::testing_support
