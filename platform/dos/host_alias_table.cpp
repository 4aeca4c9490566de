// Building a directory's 8.3 alias table.
#include "platform/dos/host_alias_table.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace kestrelon::host {
namespace {

constexpr size_t kTailBasisLength = 6;
constexpr size_t kExtensionLength = 3;
constexpr size_t kBaseLength = 8;

std::string UpperAscii(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return result;
}

std::string Key(const FcbName& name) {
    return std::string(name.data(), name.size());
}

// The length of the UTF-8 sequence that starts at `at`, or 0 when the bytes there are not one.
size_t Utf8Length(std::string_view text, size_t at) {
    const auto lead = static_cast<uint8_t>(text[at]);
    size_t length = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

// The short-name characters of a part: dots and blanks leave it, invalid and non-ASCII
// characters become '_' (one for each UTF-8 character, one for each stray byte).
std::string ShortChars(std::string_view part, size_t limit) {
    std::string result;
    for (size_t at = 0; at < part.size() && result.size() < limit;) {
        const auto c = static_cast<uint8_t>(part[at]);
        if (c >= 0x80) {
            const size_t length = Utf8Length(part, at);
            at += length == 0 ? 1 : length;
            result += '_';
            continue;
        }
        ++at;
        if (c == '.' || c == ' ') {
            continue;
        }
        if (!IsValidDosNameChar(c) || c == '*' || c == '?') {
            result += '_';
        } else {
            result += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
    }
    return result;
}

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

// The 8.3 form of a host name that may keep itself.
std::optional<FcbName> OwnShortName(std::string_view hostName) {
    if (!IsAscii(hostName)) {
        return std::nullopt;
    }
    return ToFcbName(hostName, Wildcards::Refused);
}

FcbName FcbFromKey(const std::string& key) {
    FcbName name;
    std::copy_n(key.begin(), name.size(), name.begin());
    return name;
}

FcbName Compose(std::string_view base, std::string_view extension) {
    FcbName name;
    name.fill(' ');
    std::copy(base.begin(), base.end(), name.begin());
    std::copy(extension.begin(), extension.end(), name.begin() + kBaseLength);
    return name;
}

}  // namespace

AliasBasis AliasBasisOf(std::string_view hostName) {
    const size_t first = hostName.find_first_not_of('.');
    const std::string_view name =
        first == std::string_view::npos ? std::string_view{} : hostName.substr(first);
    const size_t lastDot = name.rfind('.');
    const std::string_view base =
        lastDot == std::string_view::npos ? name : name.substr(0, lastDot);
    const std::string_view extension =
        lastDot == std::string_view::npos ? std::string_view{} : name.substr(lastDot + 1);
    AliasBasis result{ShortChars(base, kTailBasisLength), ShortChars(extension, kExtensionLength)};
    if (result.base.empty()) {
        result.base = "_";
    }
    return result;
}

AliasTable::AliasTable(std::vector<DirectoryName> names) {
    Build(std::move(names), {});
}

void AliasTable::Update(std::vector<DirectoryName> names) {
    GivenNames given;
    given.reserve(entries_->size() + retired_.size());
    for (const AliasEntry& entry : *entries_) {
        given.emplace(entry.hostName, entry.dosName);
    }
    for (const auto& [dosName, retired] : retired_) {
        given.emplace(retired.hostName, FcbFromKey(dosName));
    }
    ++updates_;
    Build(std::move(names), given);
}

void AliasTable::Build(std::vector<DirectoryName> names, const GivenNames& given) {
    std::sort(names.begin(), names.end(),
              [](const DirectoryName& a, const DirectoryName& b) { return a.name < b.name; });
    std::vector<FcbName> dosNames(names.size());
    std::vector<bool> assigned(names.size(), false);
    std::unordered_set<std::string> used;
    used.reserve(names.size());

    // The names given before that are gone.
    std::unordered_set<std::string> present;
    present.reserve(names.size());
    for (const DirectoryName& name : names) {
        present.insert(name.name);
    }
    for (const AliasEntry& entry : *entries_) {
        if (!present.contains(entry.hostName)) {
            const bool ownName = OwnShortName(entry.hostName) == entry.dosName;
            retired_[Key(entry.dosName)] = {entry.hostName, ownName, updates_};
        }
    }
    ForgetOldestRetired();

    // Names given before keep them; a name that comes back gets its own again.
    for (size_t i = 0; i < names.size(); ++i) {
        if (const auto found = given.find(names[i].name); found != given.end()) {
            dosNames[i] = found->second;
            assigned[i] = true;
            used.insert(Key(found->second));
            retired_.erase(Key(found->second));
        }
    }

    // New names that keep themselves: valid 8.3, unique among the new ones once upper-cased,
    // and not held by another. The DOS name of a name that is gone goes to a new host name
    // only when it was that name's own: the same name in DOS's eyes, in another case. An
    // alias that went is given to no other name.
    std::vector<std::optional<FcbName>> own(names.size());
    std::unordered_map<std::string, uint32_t> ownCount;
    for (size_t i = 0; i < names.size(); ++i) {
        if (!assigned[i]) {
            own[i] = OwnShortName(names[i].name);
            if (own[i]) {
                ++ownCount[Key(*own[i])];
            }
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        if (!own[i] || ownCount[Key(*own[i])] != 1 || used.contains(Key(*own[i]))) {
            continue;
        }
        if (const auto gone = retired_.find(Key(*own[i]));
            gone == retired_.end() || gone->second.ownName) {
            dosNames[i] = *own[i];
            assigned[i] = true;
            used.insert(Key(*own[i]));
            retired_.erase(Key(*own[i]));
        }
    }

    // The others in sorted host order, each with the lowest tail that is free: held by no
    // name and by no name that is gone. Each basis remembers the next tail to try, so that many
    // names of one basis cost no repeated search.
    std::unordered_map<std::string, uint32_t> nextTail;
    for (size_t i = 0; i < names.size(); ++i) {
        if (assigned[i]) {
            continue;
        }
        const AliasBasis basis = AliasBasisOf(names[i].name);
        uint32_t& tail = nextTail[basis.base + '.' + basis.extension];
        for (;;) {
            ++tail;
            const std::string suffix = "~" + std::to_string(tail);
            const size_t keep = std::min(basis.base.size(), kBaseLength - suffix.size());
            const FcbName candidate = Compose(basis.base.substr(0, keep) + suffix, basis.extension);
            if (!retired_.contains(Key(candidate)) && used.insert(Key(candidate)).second) {
                dosNames[i] = candidate;
                break;
            }
        }
    }

    std::vector<uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), uint32_t{0});
    std::sort(order.begin(), order.end(),
              [&](uint32_t a, uint32_t b) { return dosNames[a] < dosNames[b]; });
    auto entries = std::make_shared<std::vector<AliasEntry>>();
    entries->reserve(names.size());
    byHostName_.assign(names.size(), 0);
    for (const uint32_t i : order) {
        byHostName_[i] = static_cast<uint32_t>(entries->size());
        const bool dotName = !names[i].name.empty() && names[i].name[0] == '.';
        entries->push_back({std::move(names[i].name), dosNames[i], dotName, names[i].type});
    }
    entries_ = std::move(entries);
}

void AliasTable::ForgetOldestRetired() {
    if (retired_.size() <= kMostRetired) {
        return;
    }
    std::vector<std::pair<uint64_t, std::string>> byAge;
    byAge.reserve(retired_.size());
    for (const auto& [dosName, retired] : retired_) {
        byAge.emplace_back(retired.order, dosName);
    }
    std::sort(byAge.begin(), byAge.end());
    const size_t forget = retired_.size() - kMostRetired * 3 / 4;
    for (size_t i = 0; i < forget; ++i) {
        retired_.erase(byAge[i].second);
    }
}

bool AliasTable::IsRetired(const FcbName& name) const {
    return retired_.contains(Key(name));
}

std::optional<size_t> AliasTable::FindDosName(const FcbName& name) const {
    const auto found = std::lower_bound(
        entries_->begin(), entries_->end(), name,
        [](const AliasEntry& entry, const FcbName& wanted) { return entry.dosName < wanted; });
    if (found == entries_->end() || found->dosName != name) {
        return std::nullopt;
    }
    return static_cast<size_t>(found - entries_->begin());
}

std::optional<size_t> AliasTable::FindHostName(const std::string& hostName) const {
    const auto found = std::lower_bound(byHostName_.begin(), byHostName_.end(), hostName,
                                        [&](uint32_t index, const std::string& wanted) {
                                            return (*entries_)[index].hostName < wanted;
                                        });
    if (found == byHostName_.end() || (*entries_)[*found].hostName != hostName) {
        return std::nullopt;
    }
    return *found;
}

Lookup AliasTable::Find(std::string_view typed) const {
    if (const std::optional<FcbName> shortName = ToFcbName(typed, Wildcards::Refused)) {
        if (const std::optional<size_t> found = FindDosName(*shortName)) {
            return {LookupKind::Found, *found};
        }
        if (IsRetired(*shortName)) {
            return {};  // its name is gone: never another file that happens to match
        }
    }
    if (const std::optional<size_t> exact = FindHostName(std::string(typed))) {
        return {LookupKind::Found, *exact};
    }
    // A long name typed in another case: rare, so a scan.
    const std::string upper = UpperAscii(typed);
    Lookup result;
    for (size_t i = 0; i < entries_->size(); ++i) {
        if ((*entries_)[i].hostName.size() == upper.size() &&
            UpperAscii((*entries_)[i].hostName) == upper) {
            if (result.kind == LookupKind::Found) {
                return {LookupKind::Ambiguous, 0};
            }
            result = {LookupKind::Found, i};
        }
    }
    return result;
}

bool AliasTable::HoldsExactly(const std::vector<DirectoryName>& names) const {
    if (names.size() != entries_->size()) {
        return false;
    }
    return std::all_of(names.begin(), names.end(), [&](const DirectoryName& name) {
        return FindHostName(name.name).has_value();
    });
}

}  // namespace kestrelon::host
