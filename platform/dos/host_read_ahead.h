// Reading ahead of a walk. A walk lists a directory, then goes into each of its subdirectories
// in turn and lists it, stat'ing every entry and reading its stored attributes; the read-ahead
// lists the subdirectories and reads their entries' stored attributes beforehand on threads of
// its own, so that the walk finds them read when it comes. It only reads: what it hands over is
// a listing stamped as the directory cache stamps what it reads itself (the directory's
// modification time, each attribute's inode and change time, each stat'ed before the read), and
// the cache takes it only while those stamps still stand; and the subdirectory's descriptor,
// which serves the walk while the subdirectory's name still names it, unchanged. Every stat a
// search returns is still taken by the search itself, when it reaches the entry.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/dos/host_directory_listing.h"

namespace kestrelon::host {

// Whose stored attributes a listing read ahead holds: every entry's (a walk that returns every
// entry), or the subdirectories' only (a walk that looks for files by name, of which few match).
enum class AttributesAhead : uint8_t { All, DirectoriesOnly };

// A subdirectory's descriptor as the read-ahead opened it, and the directory's identity and
// change time as the descriptor's stat gave them then (a settled time: any change of the
// directory's own mode, owner or access list since moves it).
struct DescriptorAhead {
    UniqueFd fd;
    DirectoryKey key;
    timespec changed{};
};

class ReadAhead {
  public:
    ReadAhead() = default;
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Queues the subdirectories `names` of the open directory `parent` (the directory
    // `parentKey`), to be read in this order, before those queued earlier (a walk goes deep
    // first).
    void Request(std::shared_ptr<const UniqueFd> parent, const DirectoryKey& parentKey,
                 const std::vector<std::string>& names, AttributesAhead attributes);

    // The listing read ahead for the directory `key`, handed over once; waits while a thread
    // is reading it. Nothing when none was read: the caller reads the directory itself, and a
    // read of it that starts later is dropped.
    std::optional<DirectoryListing> Take(const DirectoryKey& key);

    // The descriptor of the subdirectory `name` of the directory `parent`, when one was read
    // and is still held, handed over once. It never waits: a walk that comes first opens the
    // subdirectory itself.
    std::optional<DescriptorAhead> TakeDescriptor(const DirectoryKey& parent,
                                                  const std::string& name);

    // Blocks until nothing is queued or being read.
    void WaitUntilIdle();

    // The descriptors held for the walk at most (kMostDescriptorsHeld unless set lower), the
    // oldest closed past it; they count against the process's descriptors.
    static constexpr size_t kMostDescriptorsHeld = 128;
    void HoldDescriptorsUpTo(size_t bound);

  private:
    struct Job {
        std::shared_ptr<const UniqueFd> parent;
        DirectoryKey parentKey;
        std::string name;
        AttributesAhead attributes = AttributesAhead::All;
    };

    void Work(std::stop_token stop);
    void Read(const Job& job, const std::stop_token& stop);
    static std::optional<DirectoryListing> ReadListing(const Job& job, const DirectoryKey& key,
                                                       std::optional<DescriptorAhead>& descriptor,
                                                       const std::stop_token& stop);
    bool Claim(const DirectoryKey& key);
    void Finish(const Job& job, const DirectoryKey& key, std::optional<DirectoryListing> listing,
                std::optional<DescriptorAhead> descriptor);

    std::mutex mutex_;
    std::condition_variable_any jobsQueued_;
    std::condition_variable readDone_;
    std::deque<Job> jobs_;
    size_t inHand_ = 0;  // jobs taken by a thread and not yet done
    std::unordered_set<DirectoryKey, DirectoryKeyHash> reading_;
    std::unordered_set<DirectoryKey, DirectoryKeyHash> readElsewhere_;  // taken before read
    std::unordered_map<DirectoryKey, DirectoryListing, DirectoryKeyHash> ready_;
    std::deque<DirectoryKey> readyOrder_;  // oldest first, to bound what is kept
    size_t readyNames_ = 0;
    // The descriptors held for the walk, by the name that reached each; oldest first, to bound
    // them (the walk takes them in the order it asked for them).
    std::unordered_map<NameInDirectory, DescriptorAhead, NameInDirectoryHash, NameInDirectoryEqual>
        descriptors_;
    std::deque<NameInDirectory> descriptorOrder_;
    size_t descriptorBound_ = kMostDescriptorsHeld;
    std::vector<std::jthread> threads_;  // started with the first request
};

}  // namespace kestrelon::host
