// What the file back end remembers of host directories between calls: each directory's alias
// table, rebuilt when the directory's modification time changes, and each entry's stored DOS
// attributes, read again when the entry's change time moves. A timestamp younger than the host
// clock's granularity could hide a change made in the same tick, so until a timestamp has
// settled the names are read again and compared.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/dos/host_alias_table.h"
#include "platform/dos/host_directory_listing.h"
#include "platform/dos/host_read_ahead.h"

namespace kestrelon::host {

struct CachedDirectory {
    AliasTable table;
    uint64_t lastUse = 0;
    timespec modified{};
    bool settled = false;
    std::unordered_map<DirectoryKey, StoredAttribute, DirectoryKeyHash> attributes;
    // What the read-ahead was asked to read of the subdirectories in this table.
    std::optional<AttributesAhead> readAhead;
};

// Where an entry's stored attributes are read: a path, and whether a symbolic link as its last
// name is followed; or, when `directory` is an open directory, the name `path` in it, a link
// not followed. The path is the caller's, and read only where the attributes kept do not serve.
struct AttributeSource {
    std::string_view path;
    Follow follow = Follow::Links;
    int directory = -1;
};

// A directory's descriptor: one of its own, or one the cache keeps, shared so that it stays
// open while a search or a call reads through it even when the cache lets go of it. Either
// way the descriptor is the caller's to read, never to close.
class DirectoryFd {
  public:
    DirectoryFd() = default;
    explicit DirectoryFd(UniqueFd own) : fd_(std::make_shared<const UniqueFd>(std::move(own))) {}
    explicit DirectoryFd(std::shared_ptr<const UniqueFd> kept) : fd_(std::move(kept)) {}
    int get() const { return fd_ ? fd_->get() : -1; }
    // The descriptor shared, to be read through after this handle goes.
    std::shared_ptr<const UniqueFd> Shared() const { return fd_; }

  private:
    std::shared_ptr<const UniqueFd> fd_;
};

// The open descriptor of a directory a walk went through, kept for the walks that come back:
// the directory's identity as it was opened, checked against its name each time it is reused.
struct KeptDescriptor {
    std::shared_ptr<const UniqueFd> fd;
    DirectoryKey key;
    uint64_t lastUse = 0;
};

// Where the cache keeps a directory's entry, for a caller that asks for it at every step (a
// search, at each entry it reads): good until the cache next lets directories go.
struct CachedDirectoryHint {
    CachedDirectory* directory = nullptr;
    uint64_t trims = 0;
};

class DirectoryCache {
  public:
    // The descriptor kept for `name` in the directory `parent`, else null.
    const KeptDescriptor* KeptDescriptorOf(const DirectoryKey& parent, const std::string& name);
    // Keeps `fd` (of the directory `key`, reached as `name` in `parent`) and answers it, shared
    // with the cache; the least recently used go past the bound (see KeptBound).
    std::shared_ptr<const UniqueFd> KeepDescriptor(const DirectoryKey& parent,
                                                   const std::string& name, UniqueFd fd,
                                                   const DirectoryKey& key);
    void ForgetDescriptor(const DirectoryKey& parent, const std::string& name);

    // The host name found alone for a DOS name in a directory whose table is not kept (see
    // host_path_walker.cpp), while the directory (whose stat is `info`) has not changed since.
    const std::string* LoneHostName(const struct stat& info, const std::string& dosName) const;
    void KeepLoneHostName(const struct stat& info, const std::string& dosName, std::string hostName,
                          int64_t now);

    // The alias table of the open directory `fd` (whose stat is `info`), or the errno of
    // reading it: the table kept, or one built from what the read-ahead read, or from the
    // directory's names read now. The pointer stays valid until the next Trim.
    SysResult<CachedDirectory*> TableOf(int fd, const struct stat& info, int64_t now);

    // Has the read-ahead read the subdirectories `names` of the walk's directory `key` (open
    // as `parent`) before the walk comes to them; once for each table of that directory, since
    // the subdirectories read then stay kept.
    void ReadAheadOf(const DirectoryKey& key, std::shared_ptr<const UniqueFd> parent,
                     const std::vector<std::string>& names, AttributesAhead attributes);
    // Blocks until the read-ahead has nothing queued or in hand.
    void WaitForReadAhead() { readAhead_.WaitUntilIdle(); }
    // The descriptor the read-ahead opened for the subdirectory `name` of `parent`, once.
    std::optional<DescriptorAhead> DescriptorReadAhead(const DirectoryKey& parent,
                                                       const std::string& name);

    // The directory's entry when it is still kept, else null.
    CachedDirectory* Find(const DirectoryKey& key);
    // The same, answered from `hint` while no Trim has let a directory go since it was set.
    CachedDirectory* Find(const DirectoryKey& key, CachedDirectoryHint& hint);

    // What user.DOSATTRIB holds for the entry whose stat is `info` (nothing when unset or
    // unreadable), remembered in `directory` when one is given.
    std::optional<uint8_t> StoredAttributeOf(CachedDirectory* directory, const struct stat& info,
                                             const AttributeSource& source, int64_t now);
    // After a change of our own: the entry's attributes are read again next time.
    static void Forget(CachedDirectory& directory, const struct stat& info);

    // Bounds the memory kept (directories and names), forgetting the directories least recently
    // used but never the pinned ones; call between operations only. A directory forgotten and read
    // again gives its names in sorted order.
    void Trim(std::span<const DirectoryKey> pinned = {});
    // Whether the cache has grown past its bounds, so that a Trim would let some go.
    bool NeedsTrim() const { return directories_.size() > kMostDirectories || names_ > kMostNames; }

  private:
    // The bounds are on names as well as directories, and far above a walk of a large drive
    // (two thousand directories of ten names each take a few megabytes): a walk larger than the
    // cache would find nothing kept when it comes round again, and read every name and
    // attribute anew.
    static constexpr size_t kMostDirectories = 16384;
    static constexpr size_t kMostNames = 200'000;
    // As many as the directories of a Tree's walk (4,096 records), so that a walk that comes
    // back, or a Find over the same drive, opens none of them again.
    static constexpr size_t kMostKeptDescriptors = 4096;
    // The bound: kMostKeptDescriptors, or half the process's descriptors where that is fewer,
    // the other half left to the files programs open. Asked at the first keep.
    size_t KeptBound();
    size_t keptBound_ = 0;

    // Looked up at every entry a search returns: hashed, and a node's address stays put.
    std::unordered_map<DirectoryKey, CachedDirectory, DirectoryKeyHash> directories_;
    std::unordered_map<NameInDirectory, KeptDescriptor, NameInDirectoryHash, NameInDirectoryEqual>
        descriptors_;
    struct LoneName {
        std::string hostName;
        timespec modified{};
        bool settled = false;
    };
    static constexpr size_t kMostLoneNames = 4096;
    std::map<NameInDirectory, LoneName> loneNames_;  // by DOS name
    uint64_t uses_ = 0;
    uint64_t trims_ = 0;  // the Trims that let directories go
    size_t names_ = 0;    // the names of all kept tables
    // Those the read-ahead's threads have open while reading, besides those it holds.
    static constexpr size_t kReadAheadDescriptors = 256;
    bool readAheadStarted_ = false;
    ReadAhead readAhead_;  // last, so that its threads stop first
};

}  // namespace kestrelon::host
