// The 8.3 alias table on any host names, built once and then updated to a second set of names
// (the input holds both, the names split by NUL and the sets by a 01h byte). Every name is
// found by its DOS name, the DOS names are unique valid 8.3 names, a name in both sets keeps
// its DOS name, and the DOS name of a name that went finds nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_names.h"
#include "platform/dos/host_alias_table.h"

namespace {

using kestrelon::FcbName;
using kestrelon::host::AliasTable;
using kestrelon::host::DirectoryName;

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// The 8.3 name a host name keeps when nothing else holds it.
std::optional<FcbName> OwnShortNameOf(std::string_view hostName) {
    for (const char c : hostName) {
        if (static_cast<uint8_t>(c) >= 0x80) {
            return std::nullopt;
        }
    }
    return kestrelon::ToFcbName(hostName, kestrelon::Wildcards::Refused);
}

std::vector<DirectoryName> NamesOf(std::string_view part) {
    std::set<std::string> unique;  // a directory holds each name once, never "." or ".."
    while (!part.empty()) {
        const size_t end = part.find('\0');
        std::string name(part.substr(0, end));
        if (!name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos) {
            unique.insert(name);
        }
        part = end == std::string_view::npos ? std::string_view{} : part.substr(end + 1);
    }
    std::vector<DirectoryName> names;
    for (const std::string& name : unique) {
        names.push_back({name, 0});
    }
    return names;
}

std::map<std::string, FcbName> CheckTable(const AliasTable& table, size_t count) {
    Check(table.Entries().size() == count);
    std::map<std::string, FcbName> given;
    std::set<FcbName> seen;
    for (size_t i = 0; i < table.Entries().size(); ++i) {
        const auto& entry = table.Entries()[i];
        Check(seen.insert(entry.dosName).second);  // unique
        const std::string shown = kestrelon::FromFcbName(entry.dosName);
        Check(!shown.empty() && shown[0] != '.');
        for (const char c : shown) {
            Check(static_cast<uint8_t>(c) >= 0x20 && static_cast<uint8_t>(c) < 0x80);
        }
        Check(kestrelon::ToFcbName(shown, kestrelon::Wildcards::Refused) == entry.dosName);
        const kestrelon::host::Lookup found = table.Find(shown);
        Check(found.kind == kestrelon::host::LookupKind::Found && found.index == i);
        Check(table.FindHostName(entry.hostName) == i);
        given[entry.hostName] = entry.dosName;
    }
    return given;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\x01');
    const std::vector<DirectoryName> first = NamesOf(input.substr(0, split));
    const std::vector<DirectoryName> second =
        NamesOf(split == std::string_view::npos ? std::string_view{} : input.substr(split + 1));

    AliasTable table(first);
    const std::map<std::string, FcbName> before = CheckTable(table, first.size());
    Check(AliasTable(first).Entries().size() == first.size());
    table.Update(second);
    const std::map<std::string, FcbName> after = CheckTable(table, second.size());
    for (const auto& [hostName, dosName] : before) {
        if (const auto kept = after.find(hostName); kept != after.end()) {
            Check(kept->second == dosName);  // stays with its name
        } else if (OwnShortNameOf(hostName) != dosName) {
            // An alias whose name went is given to no other name and finds nothing.
            for (const auto& [otherName, otherDos] : after) {
                Check(otherDos != dosName);
            }
            Check(table.Find(kestrelon::FromFcbName(dosName)).kind !=
                  kestrelon::host::LookupKind::Found);
        }
    }
    return 0;
}
