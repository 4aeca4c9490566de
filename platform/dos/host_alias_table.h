// The 8.3 names of one host directory. A host name that is a valid 8.3 name once upper-cased,
// and unique so, keeps itself; every other gets a short alias by the character rules of the
// VFAT short name with a "~N" tail, numbered in the sorted order of the host names so that the
// same directory gives the same aliases on every run. Pure: names in, table out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    explicit AliasTable(std::vector<DirectoryName> names);

    // In directory order: ascending by DOS name.
    const std::vector<AliasEntry>& Entries() const { return entries_; }

    // A name as a program typed it: its 8.3 name or alias, else (a long name) the host name
    // compared without case; an exact host name wins over case twins.
    Lookup Find(std::string_view typed) const;
    std::optional<size_t> FindHostName(const std::string& hostName) const;

    // Whether the directory still holds exactly these names.
    bool HoldsExactly(const std::vector<DirectoryName>& names) const;

  private:
    std::optional<size_t> FindDosName(const FcbName& name) const;

    std::vector<AliasEntry> entries_;
    std::vector<uint32_t> byHostName_;  // indices of entries_ in ascending host-name order
};

// The alias a name gets without its tail: the basis (at most 6 characters) and extension.
struct AliasBasis {
    std::string base;
    std::string extension;
};
AliasBasis AliasBasisOf(std::string_view hostName);

}  // namespace kestrelon::host
