// The read-ahead's threads and the hand-over of what they read.
#include "platform/dos/host_read_ahead.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>

#include "platform/dos/host_attributes.h"
#include "platform/dos/host_pseudo_file_systems.h"

namespace kestrelon::host {
namespace {

// A few threads keep ahead of one walk; more would only crowd the machine.
constexpr unsigned kMostThreads = 4;
// Bounds on what waits: a walk takes the listings in the order it asked for them, so that what
// goes past these was asked for long ago.
constexpr size_t kMostJobs = 4096;
constexpr size_t kMostReady = 512;
constexpr size_t kMostReadyNames = 65536;  // a few megabytes
constexpr size_t kMostNamesAhead = 4096;   // a larger directory is left to the walk itself

// Counted once: each count reads a file of the system's.
unsigned ThreadCount() {
    static const unsigned count = [] {
        const unsigned cpus = std::thread::hardware_concurrency();
        return std::clamp(cpus > 1 ? cpus - 1 : 1u, 1u, kMostThreads);
    }();
    return count;
}

bool WantsAttributes(uint8_t type, AttributesAhead attributes) {
    if (type == DT_DIR || type == DT_UNKNOWN) {
        return true;
    }
    return attributes == AttributesAhead::All && type == DT_REG;
}

// The stored attributes of the entry `name` in the open directory `fd`, under the entry's
// device and inode: nothing for a link (the search reads a link's target through its own path)
// or what is no file nor directory.
std::optional<std::pair<DirectoryKey, StoredAttribute>> AttributeOf(int fd, const std::string& name,
                                                                    int64_t now) {
    const SysResult<struct stat> info = StatAt(fd, name, Follow::NotLinks);
    if (!info.ok() || (!S_ISREG(info.value().st_mode) && !S_ISDIR(info.value().st_mode))) {
        return std::nullopt;
    }
    const SysResult<std::optional<std::string>> text =
        GetLinkExtendedAttributeAt(fd, name, kDosAttributeName);
    if (!text.ok()) {
        return std::nullopt;
    }
    return std::pair{
        DirectoryKey{info.value().st_dev, info.value().st_ino},
        StoredAttribute{info.value().st_ino, info.value().st_ctim,
                        Settled(info.value().st_ctim, now),
                        text.value() ? ParseDosAttribute(*text.value()) : std::nullopt}};
}

}  // namespace

ReadAhead::~ReadAhead() {
    for (std::jthread& thread : threads_) {
        thread.request_stop();
    }
    threads_.clear();
}

void ReadAhead::Request(std::shared_ptr<const UniqueFd> parent, const DirectoryKey& parentKey,
                        const std::vector<std::string>& names, AttributesAhead attributes) {
    if (names.empty()) {
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        std::vector<Job> jobs;
        jobs.reserve(names.size());
        for (const std::string& name : names) {
            jobs.push_back({parent, parentKey, name, attributes});
        }
        jobs_.insert(jobs_.begin(), std::make_move_iterator(jobs.begin()),
                     std::make_move_iterator(jobs.end()));
        if (jobs_.size() > kMostJobs) {
            jobs_.resize(kMostJobs);
        }
    }
    // A thread for each job up to the bound, started when first wanted. The threads take no
    // signals: the process's signals stay the main thread's.
    const size_t wanted = std::min<size_t>(ThreadCount(), threads_.size() + names.size());
    if (threads_.size() < wanted) {
        sigset_t all;
        sigset_t previous;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &previous);
        while (threads_.size() < wanted) {
            threads_.emplace_back([this](std::stop_token stop) { Work(stop); });
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    // One thread is woken here; each thread that takes a job wakes the next while jobs remain,
    // so that the walk does not pay for waking them all.
    jobsQueued_.notify_one();
}

std::optional<DirectoryListing> ReadAhead::Take(const DirectoryKey& key) {
    std::unique_lock lock(mutex_);
    readDone_.wait(lock, [&] { return !reading_.contains(key); });
    const auto found = ready_.find(key);
    if (found == ready_.end()) {
        if (!threads_.empty()) {
            if (readElsewhere_.size() >= kMostJobs) {
                readElsewhere_.clear();
            }
            readElsewhere_.insert(key);
        }
        return std::nullopt;
    }
    DirectoryListing listing = std::move(found->second);
    readyNames_ -= listing.table.Entries().size();
    ready_.erase(found);
    readyOrder_.erase(std::find(readyOrder_.begin(), readyOrder_.end(), key));
    return listing;
}

std::optional<DescriptorAhead> ReadAhead::TakeDescriptor(const DirectoryKey& parent,
                                                         const std::string& name) {
    const std::lock_guard lock(mutex_);
    const auto found = descriptors_.find(NameInDirectoryView{parent, name});
    if (found == descriptors_.end()) {
        return std::nullopt;
    }
    DescriptorAhead descriptor = std::move(found->second);
    descriptorOrder_.erase(
        std::find(descriptorOrder_.begin(), descriptorOrder_.end(), found->first));
    descriptors_.erase(found);
    return descriptor;
}

void ReadAhead::Work(std::stop_token stop) {
    for (;;) {
        Job job;
        bool more = false;
        {
            std::unique_lock lock(mutex_);
            if (!jobsQueued_.wait(lock, stop, [&] { return !jobs_.empty(); })) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++inHand_;
            more = !jobs_.empty();
        }
        if (more) {
            jobsQueued_.notify_one();
        }
        Read(job, stop);
        {
            const std::lock_guard lock(mutex_);
            --inHand_;
        }
        readDone_.notify_all();
    }
}

void ReadAhead::HoldDescriptorsUpTo(size_t bound) {
    const std::lock_guard lock(mutex_);
    descriptorBound_ = std::min(bound, kMostDescriptorsHeld);
}

void ReadAhead::WaitUntilIdle() {
    std::unique_lock lock(mutex_);
    readDone_.wait(lock, [&] { return (jobs_.empty() || threads_.empty()) && inHand_ == 0; });
}

// Marks the directory as being read, unless it is read, kept or taken already.
bool ReadAhead::Claim(const DirectoryKey& key) {
    const std::lock_guard lock(mutex_);
    if (readElsewhere_.erase(key) != 0 || reading_.contains(key) || ready_.contains(key)) {
        return false;
    }
    reading_.insert(key);
    return true;
}

void ReadAhead::Finish(const Job& job, const DirectoryKey& key,
                       std::optional<DirectoryListing> listing,
                       std::optional<DescriptorAhead> descriptor) {
    {
        const std::lock_guard lock(mutex_);
        reading_.erase(key);
        if (listing && descriptor) {
            NameInDirectory name{job.parentKey, job.name};
            if (descriptors_.size() >= descriptorBound_ && !descriptorOrder_.empty()) {
                descriptors_.erase(descriptorOrder_.front());
                descriptorOrder_.pop_front();
            }
            if (descriptorBound_ > 0 &&
                descriptors_.insert_or_assign(name, std::move(*descriptor)).second) {
                descriptorOrder_.push_back(std::move(name));
            }
        }
        if (listing) {
            readyNames_ += listing->table.Entries().size();
            ready_.emplace(key, std::move(*listing));
            readyOrder_.push_back(key);
            while (ready_.size() > kMostReady || readyNames_ > kMostReadyNames) {
                const auto oldest = ready_.find(readyOrder_.front());
                readyNames_ -= oldest->second.table.Entries().size();
                ready_.erase(oldest);
                readyOrder_.pop_front();
            }
        }
    }
    readDone_.notify_all();
}

// One subdirectory: stat'ed without following a link or setting off an automount, left alone
// unless it is a directory on its parent's device and no kernel pseudo file system (which a
// walk leaves out); then opened, stat'ed, listed, and its entries' stored attributes read, as
// the cache would.
void ReadAhead::Read(const Job& job, const std::stop_token& stop) {
    struct stat seen {};
    if (fstatat(job.parent->get(), job.name.c_str(), &seen,
                AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0 ||
        !S_ISDIR(seen.st_mode) || seen.st_dev != job.parentKey.first) {
        return;
    }
    const DirectoryKey key{seen.st_dev, seen.st_ino};
    if (!Claim(key)) {
        return;
    }
    std::optional<DescriptorAhead> descriptor;
    std::optional<DirectoryListing> listing = ReadListing(job, key, descriptor, stop);
    Finish(job, key, std::move(listing), std::move(descriptor));
}

// The listing, and the descriptor it was read through where the directory's change time has
// settled.
std::optional<DirectoryListing> ReadAhead::ReadListing(const Job& job, const DirectoryKey& key,
                                                       std::optional<DescriptorAhead>& descriptor,
                                                       const std::stop_token& stop) {
    UniqueFd fd(openat(job.parent->get(), job.name.c_str(),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const int64_t now = RealTimeNanoseconds();
    const SysResult<struct stat> info = StatFd(fd.get());
    if (fd.get() < 0 || !info.ok() ||
        DirectoryKey{info.value().st_dev, info.value().st_ino} != key ||
        OnKernelPseudoFileSystem(fd.get())) {
        return std::nullopt;
    }
    SysResult<std::vector<AliasEntry>> names = ReadAliasNames(fd.get());
    if (!names.ok() || names.value().size() > kMostNamesAhead) {
        return std::nullopt;
    }
    DirectoryListing listing;
    listing.modified = info.value().st_mtim;
    listing.settled = Settled(listing.modified, now);
    if (!listing.settled) {
        return std::nullopt;  // the cache would read it again anyway
    }
    for (const AliasEntry& entry : names.value()) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        if (WantsAttributes(entry.type, job.attributes)) {
            if (std::optional<std::pair<DirectoryKey, StoredAttribute>> attribute =
                    AttributeOf(fd.get(), entry.hostName, now)) {
                listing.attributes.insert(std::move(*attribute));
            }
        }
    }
    listing.table = AliasTable(std::move(names.value()));
    if (Settled(info.value().st_ctim, now)) {
        descriptor = DescriptorAhead{std::move(fd), key, info.value().st_ctim};
    }
    return listing;
}

}  // namespace kestrelon::host
