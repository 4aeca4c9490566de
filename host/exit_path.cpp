// Handing the EXIT path to the shell.
#include "host/exit_path.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kestrelon {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask

}  // namespace

std::optional<std::string> ExitHostPath(const FileSystem& files) {
    const DosResult<std::string> directory = files.CurrentDirectory(0);
    if (!directory.ok()) {
        return std::nullopt;
    }
    std::string dosPath;
    dosPath += static_cast<char>('A' + files.CurrentDrive());
    dosPath += ":\\";
    dosPath += directory.value();
    const DosResult<std::string> host = files.HostPathOf(dosPath);
    if (!host.ok()) {
        return std::nullopt;
    }
    return host.value();
}

std::optional<int> WriteExitPathFile(const std::string& file, const std::string& path) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) {
        return errno;
    }
    size_t written = 0;
    while (written < path.size()) {
        const ssize_t count = write(fd, path.data() + written, path.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            const int error = count < 0 ? errno : EIO;
            close(fd);
            return error;
        }
        written += static_cast<size_t>(count);
    }
    if (close(fd) != 0) {
        return errno;
    }
    return std::nullopt;
}

}  // namespace kestrelon
