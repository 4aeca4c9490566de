// Handing the EXIT path to the shell.
#include "host/exit_path.h"

#include <fcntl.h>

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

host::SysStatus WriteExitPathFile(const std::string& file, const std::string& path) {
    host::UniqueFd fd = TRY(host::OpenFile(file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode));
    size_t written = 0;
    while (written < path.size()) {
        const host::SysResult<size_t> count =
            host::WriteSome(fd.get(), std::string_view(path).substr(written));
        if (!count.ok() && count.error() == EINTR) {
            continue;
        }
        if (!count.ok() || count.value() == 0) {
            return Failure(count.ok() ? EIO : count.error());
        }
        written += count.value();
    }
    return host::CloseFd(std::move(fd));
}

}  // namespace kestrelon
