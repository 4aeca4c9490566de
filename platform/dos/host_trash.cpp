// The trash on the host: which trash a file goes to, its directories made where missing, the
// info file and the move.
#include "platform/dos/host_trash.h"

#include <fcntl.h>
#include <limits.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace kestrelon::host {

namespace {

constexpr mode_t kTrashMode = 0700;
constexpr mode_t kInfoMode = 0600;
constexpr std::string_view kInfoSuffix = ".trashinfo";
// Tries of a new name before the trash is taken as unusable.
constexpr unsigned kMostNames = 10000;

// The files/ and info/ directories of one trash, and whether Path= is absolute or relative to
// the mount's top directory (`top`).
struct TrashDirectories {
    UniqueFd files;
    UniqueFd info;
    std::string top;  // empty for the home trash
};

bool LeftPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

// A directory of the trash in the open directory `parent`, made with mode 0700 where missing:
// a real directory (never reached through a symbolic link) that belongs to the user.
SysResult<UniqueFd> OpenOwnDirectory(int parent, const std::string& name) {
    const SysStatus made = MakeDirectoryAt(parent, name, kTrashMode);
    if (!made.ok() && made.error() != EEXIST) {
        return Failure(made.error());
    }
    UniqueFd fd = TRY(OpenBeneath(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    const struct stat info = TRY(StatFd(fd.get()));
    if (!S_ISDIR(info.st_mode) || info.st_uid != UserId()) {
        return Failure(EACCES);  // someone else's directory is no trash of ours
    }
    if (made.ok() && (info.st_mode & 07777) != kTrashMode) {
        TRY(ChangeModeFd(fd.get(), kTrashMode));  // the umask took more than the group's bits
    }
    return fd;
}

SysResult<TrashDirectories> OpenTrash(int trash, std::string top) {
    TrashDirectories directories;
    directories.files = TRY(OpenOwnDirectory(trash, "files"));
    directories.info = TRY(OpenOwnDirectory(trash, "info"));
    directories.top = std::move(top);
    return directories;
}

// The home trash's file system: that of the trash, or of its nearest directory that exists.
SysResult<dev_t> HomeTrashDevice(const std::string& homeTrash) {
    std::string path = homeTrash;
    for (;;) {
        const SysResult<struct stat> info = StatAt(AT_FDCWD, path, Follow::Links);
        if (info.ok()) {
            return info.value().st_dev;
        }
        if (info.error() != ENOENT || path == "/") {
            return Failure(info.error());
        }
        path = ParentOf(path);
    }
}

// The home trash, with every directory on its way that is missing made with mode 0700.
SysResult<TrashDirectories> OpenHomeTrash(const std::string& homeTrash) {
    std::vector<std::string> missing;
    for (std::string path = homeTrash; path != "/" && !StatAt(AT_FDCWD, path, Follow::Links).ok();
         path = ParentOf(path)) {
        missing.push_back(path);
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        const SysStatus status = MakeDirectoryAt(AT_FDCWD, *made, kTrashMode);
        if (!status.ok() && status.error() != EEXIST) {
            return Failure(status.error());
        }
    }
    UniqueFd trash = TRY(OpenPath(homeTrash, O_RDONLY | O_DIRECTORY));
    if (!missing.empty() && missing.front() == homeTrash) {
        TRY(ChangeModeFd(trash.get(), kTrashMode));
    }
    return OpenTrash(trash.get(), "");
}

// The top directory of the mount that holds `directory` (a real path on `device`): the highest
// directory above it on the same file system.
std::string TopDirectory(const std::string& directory, dev_t device) {
    std::string top = directory;
    while (top != "/") {
        const std::string up = ParentOf(top);
        const SysResult<struct stat> info = StatAt(AT_FDCWD, up, Follow::Links);
        if (!info.ok() || info.value().st_dev != device) {
            break;
        }
        top = up;
    }
    return top;
}

// "$top/.Trash/$uid" where "$top/.Trash" is a directory (not a link) with the sticky bit set,
// else "$top/.Trash-$uid".
SysResult<TrashDirectories> OpenMountTrash(const std::string& top) {
    const UniqueFd topFd = TRY(OpenPath(top, O_RDONLY | O_DIRECTORY));
    const std::string uid = std::to_string(UserId());
    const SysResult<UniqueFd> shared =
        OpenBeneath(topFd.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    if (shared.ok()) {
        const SysResult<struct stat> info = StatFd(shared.value().get());
        if (info.ok() && S_ISDIR(info.value().st_mode) && (info.value().st_mode & S_ISVTX) != 0) {
            const SysResult<UniqueFd> own = OpenOwnDirectory(shared.value().get(), uid);
            if (own.ok()) {
                SysResult<TrashDirectories> opened = OpenTrash(own.value().get(), top);
                if (opened.ok()) {
                    return opened;
                }
            }
        }
    }
    const UniqueFd own = TRY(OpenOwnDirectory(topFd.get(), ".Trash-" + uid));
    return OpenTrash(own.get(), top);
}

// The path Path= names: absolute for the home trash, relative to the mount's top directory.
std::string OriginalPath(const TrashDirectories& trash, const std::string& directory,
                         const std::string& name) {
    std::string path = directory == "/" ? "/" + name : directory + "/" + name;
    if (trash.top.empty()) {
        return path;
    }
    path.erase(0, trash.top == "/" ? 1 : trash.top.size() + 1);
    return path;
}

SysStatus WriteAll(int fd, std::string_view text) {
    std::span<const uint8_t> left(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    while (!left.empty()) {
        const size_t written = TRY(WriteFd(fd, left));
        if (written == 0) {
            return Failure(EIO);
        }
        left = left.subspan(written);
    }
    return {};
}

// The info file under `infoName`, made new: nothing when the name is taken.
SysResult<bool> MakeInfoFile(int info, const std::string& infoName, std::string_view text) {
    SysResult<UniqueFd> fd =
        OpenBeneath(info, infoName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kInfoMode);
    if (!fd.ok()) {
        if (fd.error() == EEXIST) {
            return false;
        }
        return Failure(fd.error());
    }
    const SysStatus written = WriteAll(fd.value().get(), text);
    if (!written.ok()) {
        (void)UnlinkAt(info, infoName);
        return Failure(written.error());
    }
    return true;
}

}  // namespace

std::string EncodeTrashPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (LeftPlain(byte)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string TrashInfoText(std::string_view encodedPath, const LocalTime& when) {
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02dT%02d:%02d:%02d", when.year, when.month,
                  when.day, when.hour, when.minute, when.second);
    std::string text = "[Trash Info]\nPath=";
    text += encodedPath;
    text += "\nDeletionDate=";
    text += date;
    text += '\n';
    return text;
}

std::string TrashName(std::string_view hostName, unsigned number) {
    const size_t dot = hostName.rfind('.');
    std::string_view stem = hostName;
    std::string_view extension;
    if (dot != std::string_view::npos && dot != 0) {
        stem = hostName.substr(0, dot);
        extension = hostName.substr(dot);
    }
    const std::string numbered = number > 1 ? "." + std::to_string(number) : "";
    const size_t room = NAME_MAX - kInfoSuffix.size();
    if (numbered.size() + extension.size() >= room) {
        stem = hostName;  // an extension too long to keep is cut with the rest
        extension = {};
    }
    stem = stem.substr(0, room - numbered.size() - extension.size());
    return std::string(stem) + numbered + std::string(extension);
}

DosResult<void> MoveToTrash(const TrashConfig& trash, int directory, const std::string& name,
                            const CallContext& context) {
    const SysResult<struct stat> file = StatAt(directory, name, Follow::NotLinks);
    if (!file.ok()) {
        return FailureFromErrno(file.error(), context);
    }
    // The directory's real path, without the links the drive's path may pass through.
    const std::optional<std::string> place = RealPath(DescriptorPath(directory));
    const SysResult<dev_t> homeDevice = HomeTrashDevice(trash.homeTrash);
    const SysResult<struct stat> placeInfo = StatFd(directory);
    if (!place || !placeInfo.ok() || placeInfo.value().st_dev != file.value().st_dev) {
        return DosError::AccessDenied;  // a mount point is not moved
    }
    const dev_t device = file.value().st_dev;
    SysResult<TrashDirectories> opened = homeDevice.ok() && homeDevice.value() == device
                                             ? OpenHomeTrash(trash.homeTrash)
                                             : OpenMountTrash(TopDirectory(*place, device));
    if (!opened.ok()) {
        return DosError::AccessDenied;
    }
    const TrashDirectories& directories = opened.value();
    const std::string text =
        TrashInfoText(EncodeTrashPath(OriginalPath(directories, *place, name)),
                      ToLocalTime(static_cast<time_t>(RealTimeNanoseconds() / 1'000'000'000)));
    for (unsigned number = 1; number <= kMostNames; ++number) {
        const std::string trashName = TrashName(name, number);
        const std::string infoName = trashName + std::string(kInfoSuffix);
        const SysResult<bool> made = MakeInfoFile(directories.info.get(), infoName, text);
        if (!made.ok()) {
            return DosError::AccessDenied;
        }
        if (!made.value()) {
            continue;
        }
        const SysStatus moved =
            RenameNoReplace(directory, name, directories.files.get(), trashName);
        if (moved.ok()) {
            return {};
        }
        (void)UnlinkAt(directories.info.get(), infoName);
        if (moved.error() == EXDEV) {
            return DosError::AccessDenied;  // never copied across file systems
        }
        if (moved.error() != EEXIST) {
            return FailureFromErrno(moved.error(), context);
        }
    }
    return DosError::AccessDenied;
}

}  // namespace kestrelon::host
