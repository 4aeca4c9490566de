// Real temporary directories behind DOS drives, and short functions to fill them and to read what
// the file back end shows of them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "platform/dos/file_system.h"

namespace kestrelon::testing {

// A fresh directory under the system's temporary directory, removed with everything in it.
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrelon-fs-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::filesystem::filesystem_error(
                "mkdtemp", std::error_code(errno, std::generic_category()));
        }
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
        }
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

    void Write(const std::string& relative, const std::string& content) const {
        std::ofstream(path_ / relative, std::ios::binary) << content;
    }
    std::string Read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void MakeDirectories(const std::string& relative) const {
        std::filesystem::create_directories(path_ / relative);
    }
    bool Exists(const std::string& relative) const {
        return std::filesystem::exists(std::filesystem::symlink_status(path_ / relative));
    }

  private:
    std::filesystem::path path_;
};

// Drive C: over one scratch directory, starting in its root.
inline DriveConfig DriveOver(const std::filesystem::path& root) {
    DriveConfig config;
    config.roots['C'] = root.string();
    config.workingDirectory = root.string();
    return config;
}

// The names a search shows, in its order; "<error N>" when it fails.
inline std::vector<std::string> Names(FileSystem& fs, std::string_view pattern,
                                      uint8_t searchAttribute) {
    const DosResult<std::vector<FoundEntry>> found = fs.Search(pattern, searchAttribute);
    if (!found.ok()) {
        return {"<error " + std::to_string(static_cast<int>(found.error().error)) + ">"};
    }
    std::vector<std::string> names;
    for (const FoundEntry& entry : found.value()) {
        names.push_back(entry.name);
    }
    return names;
}

// The whole content of a file opened through the back end.
inline std::string ReadThrough(FileSystem& fs, std::string_view path) {
    DosResult<HostFile> file = fs.Open(path, OpenAccess::Read);
    if (!file.ok()) {
        return "<error " + std::to_string(static_cast<int>(file.error().error)) + ">";
    }
    std::string content(file.value().Size(), '\0');
    std::span<uint8_t> buffer(reinterpret_cast<uint8_t*>(content.data()), content.size());
    const DosResult<size_t> count = file.value().Read(buffer);
    content.resize(count.ok() ? count.value() : 0);
    return content;
}

inline constexpr uint8_t kEverything = 0x16;  // hidden, system, directories

}  // namespace kestrelon::testing
