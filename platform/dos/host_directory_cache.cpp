// The per-directory cache of alias tables and stored attributes.
#include "platform/dos/host_directory_cache.h"

#include <algorithm>
#include <vector>

#include "platform/dos/host_attributes.h"

namespace kestrelon::host {
namespace {

// Whether the directory still holds exactly the table's names, read without keeping them.
SysResult<bool> HoldsTheSame(int fd, const AliasTable& table) {
    // Every name read must be in the table and the counts must agree; as a directory lists a name
    // once, that also rules out a table name that is gone. After the first mismatch the lookups
    // stop, though the reading runs on to the end.
    size_t count = 0;
    bool same = true;
    TRY(ForEachDirectoryName(fd, [&](std::string_view name, uint8_t) {
        ++count;
        same = same && table.FindHostName(std::string(name)).has_value();
    }));
    return same && count == table.Entries().size();
}

}  // namespace

// Device and inode identify a directory, so a renamed one keeps its table. A known directory is
// answered from its time stamp, else by comparing names, and is rebuilt only when those differ.
// The pointer returned goes into the cache and must not be used after Trim has erased the entry.
SysResult<CachedDirectory*> DirectoryCache::TableOf(int fd, const struct stat& info, int64_t now) {
    const auto key = std::make_pair(info.st_dev, info.st_ino);
    auto found = directories_.find(key);
    if (found != directories_.end()) {
        found->second.lastUse = ++uses_;
        // An equal modification time is enough only if the stamp was settled when it was recorded;
        // otherwise the names are compared again.
        if (found->second.settled && SameTime(found->second.modified, info.st_mtim)) {
            return &found->second;
        }
        const bool same = TRY(HoldsTheSame(fd, found->second.table));
        if (!same) {
            // The names differ, so the mark of what was read ahead no longer holds, and
            // ReadAheadOf may ask for this directory again.
            found->second.readAhead.reset();
            std::vector<AliasEntry> names = TRY(ReadAliasNames(fd));
            // names_ is the sum of the entries of all cached tables, so the old size must be taken
            // off before Update changes it.
            names_ -= found->second.table.Entries().size();
            found->second.table.Update(std::move(names));
            names_ += found->second.table.Entries().size();
        }
    } else {
        found = directories_.emplace(key, CachedDirectory{}).first;
        CachedDirectory& directory = found->second;
        // A listing read ahead serves only if it was settled and its stamp equals the caller's;
        // otherwise the directory is read here.
        if (std::optional<DirectoryListing> ahead = readAhead_.Take(key);
            ahead && ahead->settled && SameTime(ahead->modified, info.st_mtim)) {
            directory.table = std::move(ahead->table);
            directory.attributes = std::move(ahead->attributes);
        } else {
            SysResult<std::vector<AliasEntry>> names = ReadAliasNames(fd);
            if (!names.ok()) {
                // The entry was added before the reading, so a failure must take it out again, or
                // an empty table would stay in the cache. Its names are not yet in names_, so the
                // sum needs no correction.
                directories_.erase(found);
                return Failure(names.error());
            }
            directory.table = AliasTable(std::move(names.value()));
        }
        directory.lastUse = ++uses_;
        names_ += directory.table.Entries().size();
    }
    // Reached only after success: a failed check of a known directory leaves the old stamp, so the
    // next call checks again.
    found->second.modified = info.st_mtim;
    found->second.settled = Settled(info.st_mtim, now);
    return &found->second;
}

// A hit counts as a use and so puts off eviction by KeepDescriptor. The pointer holds only until
// the entry is erased.
const KeptDescriptor* DirectoryCache::KeptDescriptorOf(const DirectoryKey& parent,
                                                       const std::string& name) {
    const auto found = descriptors_.find(NameInDirectoryView{parent, name});
    if (found == descriptors_.end()) {
        return nullptr;
    }
    found->second.lastUse = ++uses_;
    return &found->second;
}

size_t DirectoryCache::KeptBound() {
    // Zero means not yet worked out. The clamp gives at least 1, so the limit is asked for once,
    // and KeepDescriptor never evicts from an empty map.
    if (keptBound_ == 0) {
        keptBound_ = std::clamp<size_t>(OpenDescriptorLimit() / 2, 1, kMostKeptDescriptors);
    }
    return keptBound_;
}

std::shared_ptr<const UniqueFd> DirectoryCache::KeepDescriptor(const DirectoryKey& parent,
                                                               const std::string& name, UniqueFd fd,
                                                               const DirectoryKey& key) {
    if (descriptors_.size() >= KeptBound()) {
        // The least recently used quarter goes at once: a walk wider than the bound orders the
        // kept descriptors once in every quarter of it, not at every directory.
        std::vector<std::pair<uint64_t, decltype(descriptors_)::iterator>> byUse;
        byUse.reserve(descriptors_.size());
        for (auto it = descriptors_.begin(); it != descriptors_.end(); ++it) {
            byUse.emplace_back(it->second.lastUse, it);
        }
        // At least one must go: with three kept, 3 / 4 is 0, and gone - 1 below would wrap.
        const size_t gone = std::max<size_t>(byUse.size() / 4, 1);
        // This moves the `gone` smallest use counts to the front without sorting the rest: of 512
        // kept, the 128 oldest land in places 0 to 127.
        std::nth_element(byUse.begin(), byUse.begin() + static_cast<ptrdiff_t>(gone - 1),
                         byUse.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < gone; ++i) {
            descriptors_.erase(byUse[i].second);
        }
    }
    // An entry already kept under this name is replaced. Descriptors are shared, so a caller still
    // holding an evicted or replaced one can go on using it.
    KeptDescriptor& kept = descriptors_[{parent, name}];
    kept = {std::make_shared<const UniqueFd>(std::move(fd)), key, ++uses_};
    return kept.fd;
}

void DirectoryCache::ForgetDescriptor(const DirectoryKey& parent, const std::string& name) {
    if (const auto found = descriptors_.find(NameInDirectoryView{parent, name});
        found != descriptors_.end()) {
        descriptors_.erase(found);
    }
}

const std::string* DirectoryCache::LoneHostName(const struct stat& info,
                                                const std::string& dosName) const {
    // A stale entry is not erased here; it stays until KeepLoneHostName overwrites it or clears
    // the map.
    const auto found = loneNames_.find({{info.st_dev, info.st_ino}, dosName});
    if (found == loneNames_.end() || !found->second.settled ||
        !SameTime(found->second.modified, info.st_mtim)) {
        return nullptr;
    }
    return &found->second.hostName;
}

void DirectoryCache::KeepLoneHostName(const struct stat& info, const std::string& dosName,
                                      std::string hostName, int64_t now) {
    // These entries carry no use count, so at the bound all of them go at once; LoneHostName then
    // returns null, as for a name never kept.
    if (loneNames_.size() >= kMostLoneNames) {
        loneNames_.clear();
    }
    loneNames_[{{info.st_dev, info.st_ino}, dosName}] = {std::move(hostName), info.st_mtim,
                                                         Settled(info.st_mtim, now)};
}

void DirectoryCache::ReadAheadOf(const DirectoryKey& key, std::shared_ptr<const UniqueFd> parent,
                                 const std::vector<std::string>& names,
                                 AttributesAhead attributes) {
    // The mark on a cached directory stops repeated requests: All covers either kind, and
    // otherwise only the same kind is skipped. A directory not in the cache has no mark, so each
    // call for it makes a request.
    if (CachedDirectory* directory = Find(key)) {
        if (directory->readAhead == AttributesAhead::All || directory->readAhead == attributes) {
            return;
        }
        directory->readAhead = attributes;
    }
    if (!readAheadStarted_) {
        // The kept descriptors, and those the read-ahead holds or has open while reading; it
        // holds no more than a quarter of the kept bound, so that a low limit leaves room for
        // the files programs open.
        readAhead_.HoldDescriptorsUpTo(KeptBound() / 4);
        ReserveDescriptorTable(KeptBound() + ReadAhead::kMostDescriptorsHeld +
                               kReadAheadDescriptors);
        readAheadStarted_ = true;
    }
    readAhead_.Request(std::move(parent), key, names, attributes);
}

std::optional<DescriptorAhead> DirectoryCache::DescriptorReadAhead(const DirectoryKey& parent,
                                                                   const std::string& name) {
    // Until ReadAheadOf has started it, nothing was requested, so there is nothing to take.
    if (!readAheadStarted_) {
        return std::nullopt;
    }
    return readAhead_.TakeDescriptor(parent, name);
}

CachedDirectory* DirectoryCache::Find(const DirectoryKey& key) {
    const auto found = directories_.find(key);
    return found == directories_.end() ? nullptr : &found->second;
}

CachedDirectory* DirectoryCache::Find(const DirectoryKey& key, CachedDirectoryHint& hint) {
    // Trim raises trims_ whenever it may erase entries, so a hint from before it is looked up
    // afresh and its pointer is not followed. A null hint is also looked up again, as the
    // directory may have been cached since.
    if (hint.directory == nullptr || hint.trims != trims_) {
        hint = {Find(key), trims_};
    }
    return hint.directory;
}

std::optional<uint8_t> DirectoryCache::StoredAttributeOf(CachedDirectory* directory,
                                                         const struct stat& info,
                                                         const AttributeSource& source,
                                                         int64_t now) {
    // Without a cached directory this local record takes the place of the kept one, so the value
    // is read and returned but not remembered.
    StoredAttribute unkept;
    StoredAttribute& stored =
        directory ? directory->attributes[{info.st_dev, info.st_ino}] : unkept;
    // The change time is compared, not the modification time, because setting an extended
    // attribute moves only the former.
    if (stored.settled && stored.inode == info.st_ino && SameTime(stored.changed, info.st_ctim)) {
        return stored.value;
    }
    const std::string path(source.path);
    // With a directory descriptor the path is taken relative to it and a link is not followed;
    // otherwise the source says whether to follow links.
    const SysResult<std::optional<std::string>> text =
        source.directory >= 0
            ? GetLinkExtendedAttributeAt(source.directory, path, kDosAttributeName)
        : source.follow == Follow::Links ? GetExtendedAttribute(path, kDosAttributeName)
                                         : GetLinkExtendedAttribute(path, kDosAttributeName);
    // A failed read, a missing attribute and unreadable text all become "nothing stored". That
    // answer is kept like a value, so a file without the attribute is not asked again while its
    // settled change time stands.
    stored.value = text.ok() && text.value() ? ParseDosAttribute(*text.value()) : std::nullopt;
    stored.inode = info.st_ino;
    stored.changed = info.st_ctim;
    stored.settled = Settled(info.st_ctim, now);
    return stored.value;
}

void DirectoryCache::Forget(CachedDirectory& directory, const struct stat& info) {
    // The next StoredAttributeOf for this file then reads the attribute from the host again.
    directory.attributes.erase({info.st_dev, info.st_ino});
}

void DirectoryCache::Trim(std::span<const DirectoryKey> pinned) {
    if (!NeedsTrim()) {
        return;
    }
    // The least recently used go first; the pinned ones (the drives' current directories,
    // whose listings the user acts on) stay.
    std::vector<std::pair<uint64_t, DirectoryKey>> byUse;
    byUse.reserve(directories_.size());
    for (const auto& [key, directory] : directories_) {
        if (std::find(pinned.begin(), pinned.end(), key) == pinned.end()) {
            byUse.emplace_back(directory.lastUse, key);
        }
    }
    std::sort(byUse.begin(), byUse.end());
    // Raised before anything is erased, so that every CachedDirectoryHint taken earlier counts as
    // out of date.
    ++trims_;
    // Going down to three quarters leaves room, so that the next few directories do not each cause
    // another trim. If the pinned directories alone exceed these marks, the loop ends with the
    // cache still above them.
    const size_t keepDirectories = kMostDirectories * 3 / 4;
    const size_t keepNames = kMostNames * 3 / 4;
    for (size_t i = 0;
         i < byUse.size() && (directories_.size() > keepDirectories || names_ > keepNames); ++i) {
        const auto gone = directories_.find(byUse[i].second);
        // The table's size must come off the sum while the entry still exists.
        names_ -= gone->second.table.Entries().size();
        directories_.erase(gone);
    }
}

}  // namespace kestrelon::host
