// The 8.3 names of one host directory. A host name that is a valid 8.3 name once upper-cased,
// and unique so or that 8.3 name exactly ("README.TXT" beside "readme.txt"), keeps itself;
// every other gets a short alias by the character rules of the VFAT short name with a "~N"
// tail, numbered in the sorted order of the host names so that the same directory gives the
// same aliases on every run. When the directory changes, every name keeps the DOS name it was
// given, a new name takes its own name or the lowest free tail, and the DOS name of a name
// that is gone is not given to another, so that a listing and a call by a name it showed reach
// the same file. Pure: names in, table out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_system_calls.h"

namespace kestrelon::host {

struct AliasEntry {
    std::string hostName;
    FcbName dosName;
    bool dotName = false;  // the host name begins with '.': the entry is hidden
    uint8_t type = 0;      // d_type as read
};

enum class LookupKind : uint8_t { Found, Ambiguous, Missing };
struct Lookup {
    LookupKind kind = LookupKind::Missing;
    size_t index = 0;
};

class AliasTable {
  public:
    AliasTable() = default;
    // The first table of a directory: in sorted host-name order.
    explicit AliasTable(std::vector<DirectoryName> names);
    // The same from entries of which only the host name and type are set: the table is built
    // in their storage, with no second copy of the names.
    explicit AliasTable(std::vector<AliasEntry> names);

    // The directory now holds `names`: the DOS names given so far stay with their host names.
    void Update(std::vector<DirectoryName> names);
    void Update(std::vector<AliasEntry> names);

    // In directory order: ascending by DOS name.
    const std::vector<AliasEntry>& Entries() const { return *entries_; }
    // The same entries, kept as they are for a search while the table moves on: an update
    // builds a new list and leaves this one untouched.
    std::shared_ptr<const std::vector<AliasEntry>> SharedEntries() const { return entries_; }

    // A name as a program typed it: its 8.3 name or alias, else (a long name) the host name
    // compared without case; an exact host name wins over case twins. The DOS name of a name
    // that is gone finds nothing, and a device's name ("NUL", "con.txt") finds no host file.
    Lookup Find(std::string_view typed) const;
    std::optional<size_t> FindHostName(const std::string& hostName) const;

    // Whether the directory still holds exactly these names.
    bool HoldsExactly(const std::vector<DirectoryName>& names) const;

    // Whether `name` was given to a host name that is gone.
    bool IsRetired(const FcbName& name) const;

  private:
    struct Retired {
        std::string hostName;
        bool ownName = false;  // the host name's own 8.3 name, not an alias
        uint64_t order = 0;    // when it went; the oldest are forgotten past kMostRetired
    };

    // DOS names of names that are gone, remembered at most: past it the oldest are forgotten.
    static constexpr size_t kMostRetired = 4096;

    class DosNameSet;

    // Build's steps, in order: the names given before that are gone retire, every name gets
    // its DOS name, and the entries go into DOS-name order.
    void Build(std::vector<AliasEntry> names);
    void RetireGoneNames(const std::vector<AliasEntry>& names);
    void ForgetOldestRetired();
    void AssignDosNames(std::vector<AliasEntry>& names);
    void KeepGivenNames(std::vector<AliasEntry>& names, DosNameSet& used);
    void GiveOwnNames(std::vector<AliasEntry>& names, DosNameSet& used);
    static bool OwnsAmongTwins(const std::vector<std::pair<FcbName, uint32_t>>& own, size_t i,
                               const std::vector<AliasEntry>& names);
    void GiveTailAliases(std::vector<AliasEntry>& names, DosNameSet& used) const;
    void PlaceInDosOrder(std::vector<AliasEntry>& names);
    std::optional<size_t> FindDosName(const FcbName& name) const;

    std::shared_ptr<const std::vector<AliasEntry>> entries_ =
        std::make_shared<const std::vector<AliasEntry>>();
    std::vector<uint32_t> byHostName_;  // indices of entries_ in ascending host-name order
    std::unordered_map<std::string, Retired> retired_;  // by DOS name, of names that are gone
    uint64_t updates_ = 0;
};

// The alias a name gets without its tail: the basis (at most 6 characters) and extension.
struct AliasBasis {
    std::string base;
    std::string extension;
};
AliasBasis AliasBasisOf(std::string_view hostName);

}  // namespace kestrelon::host
