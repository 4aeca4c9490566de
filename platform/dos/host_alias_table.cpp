// Building a directory's 8.3 alias table.
#include "platform/dos/host_alias_table.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <type_traits>
#include <unordered_map>

#include "platform/dos/dos_devices.h"

namespace kestrelon::host {
namespace {

constexpr size_t kTailBasisLength = 6;
constexpr size_t kExtensionLength = 3;
constexpr size_t kBaseLength = 8;
// A name not yet given: no DOS name starts with NUL.
constexpr FcbName kUnassigned{};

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

// The 8.3 form of a host name that may keep itself. A device's name ("nul", "con.txt") does
// not: DOS would open the device by it, so the file gets an alias.
std::optional<FcbName> OwnShortName(std::string_view hostName) {
    if (!IsAscii(hostName)) {
        return std::nullopt;
    }
    std::optional<FcbName> name = ToFcbName(hostName, Wildcards::Refused);
    if (!name) {
        return std::nullopt;
    }
    // A device is named by its base alone, whatever the extension.
    const std::string_view base(name->data(), kBaseLength);
    if (DeviceNamed(base.substr(0, base.find_last_not_of(' ') + 1))) {
        return std::nullopt;
    }
    return name;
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

// The alias of a basis with tail N: "~N" after as much of the basis as leaves it room.
FcbName WithTail(const AliasBasis& basis, uint32_t tail) {
    char suffix[1 + std::numeric_limits<uint32_t>::digits10 + 1] = {'~'};
    const size_t suffixLength =
        static_cast<size_t>(std::to_chars(suffix + 1, std::end(suffix), tail).ptr - suffix);
    const size_t keep =
        suffixLength >= kBaseLength ? 0 : std::min(basis.base.size(), kBaseLength - suffixLength);
    FcbName name = Compose(std::string_view(basis.base).substr(0, keep), basis.extension);
    std::copy_n(suffix, std::min(suffixLength, kBaseLength - keep), name.begin() + keep);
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
        result.base.push_back('_');
    }
    return result;
}

namespace {

std::vector<AliasEntry> EntriesOf(std::vector<DirectoryName> names) {
    std::vector<AliasEntry> entries;
    entries.reserve(names.size());
    for (DirectoryName& name : names) {
        entries.push_back({std::move(name.name), {}, false, name.type});
    }
    return entries;
}

}  // namespace

// A set of DOS names, open addressing over a flat array filled at most three quarters: a name
// never starts with NUL, which marks a free slot.
class AliasTable::DosNameSet {
  public:
    explicit DosNameSet(size_t expected) {
        size_t capacity = 16;
        while (capacity * 3 < expected * 4) {
            capacity *= 2;
        }
        slots_.assign(capacity, FcbName{});
    }
    bool Contains(const FcbName& name) const { return slots_[SlotOf(name)][0] != '\0'; }
    // False when it was there already.
    bool Insert(const FcbName& name) {
        FcbName& slot = slots_[SlotOf(name)];
        if (slot[0] != '\0') {
            return false;
        }
        slot = name;
        if (++count_ * 4 > slots_.size() * 3) {
            Grow();
        }
        return true;
    }

  private:
    size_t SlotOf(const FcbName& name) const {
        uint64_t hash = 14695981039346656037ULL;
        for (const char c : name) {
            hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
        }
        // FNV's low bits mix poorly for names that differ in a digit or two: a finalizer
        // spreads them before the mask takes the low bits.
        hash ^= hash >> 33;
        hash *= 0xff51afd7ed558ccdULL;
        hash ^= hash >> 33;
        const size_t mask = slots_.size() - 1;
        for (size_t at = static_cast<size_t>(hash) & mask;; at = (at + 1) & mask) {
            if (slots_[at][0] == '\0' || slots_[at] == name) {
                return at;
            }
        }
    }
    void Grow() {
        std::vector<FcbName> old(slots_.size() * 2, FcbName{});
        old.swap(slots_);
        for (const FcbName& name : old) {
            if (name[0] != '\0') {
                slots_[SlotOf(name)] = name;
            }
        }
    }
    std::vector<FcbName> slots_;
    size_t count_ = 0;
};

AliasTable::AliasTable(std::vector<DirectoryName> names) {
    Build(EntriesOf(std::move(names)));
}

AliasTable::AliasTable(std::vector<AliasEntry> names) {
    Build(std::move(names));
}

void AliasTable::Update(std::vector<DirectoryName> names) {
    Update(EntriesOf(std::move(names)));
}

void AliasTable::Update(std::vector<AliasEntry> names) {
    ++updates_;
    Build(std::move(names));
}

void AliasTable::Build(std::vector<AliasEntry> names) {
    std::sort(names.begin(), names.end(),
              [](const AliasEntry& a, const AliasEntry& b) { return a.hostName < b.hostName; });
    for (AliasEntry& entry : names) {
        entry.dosName = kUnassigned;
    }
    RetireGoneNames(names);
    AssignDosNames(names);
    PlaceInDosOrder(names);
    for (AliasEntry& entry : names) {
        entry.dotName = !entry.hostName.empty() && entry.hostName[0] == '.';
    }
    entries_ = std::make_shared<const std::vector<AliasEntry>>(std::move(names));
}

// The names given before that are not among `names` (sorted by host name) retire with their
// DOS names.
void AliasTable::RetireGoneNames(const std::vector<AliasEntry>& names) {
    const auto present = [&](const std::string& hostName) {
        return std::binary_search(
            names.begin(), names.end(), hostName, [](const auto& a, const auto& b) {
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, AliasEntry>) {
                    return a.hostName < b;
                } else {
                    return a < b.hostName;
                }
            });
    };
    for (const AliasEntry& entry : *entries_) {
        if (!present(entry.hostName)) {
            const bool ownName = OwnShortName(entry.hostName) == entry.dosName;
            retired_[Key(entry.dosName)] = {entry.hostName, ownName, updates_};
        }
    }
    ForgetOldestRetired();
}

// The names taken are held only while names are given.
void AliasTable::AssignDosNames(std::vector<AliasEntry>& names) {
    DosNameSet used(names.size());
    KeepGivenNames(names, used);
    GiveOwnNames(names, used);
    GiveTailAliases(names, used);
}

// Names given before keep them (the ones still here from the table so far, the ones that come
// back from the names that went); a name that comes back gets its own again.
void AliasTable::KeepGivenNames(std::vector<AliasEntry>& names, DosNameSet& used) {
    std::unordered_map<std::string_view, FcbName> retiredByHost;
    retiredByHost.reserve(retired_.size());
    for (const auto& [dosName, retired] : retired_) {
        retiredByHost.emplace(retired.hostName, FcbFromKey(dosName));
    }
    for (AliasEntry& entry : names) {
        std::optional<FcbName> given;
        if (const std::optional<size_t> kept = FindHostName(entry.hostName)) {
            given = (*entries_)[*kept].dosName;
        } else if (const auto back = retiredByHost.find(entry.hostName);
                   back != retiredByHost.end()) {
            given = back->second;
        }
        if (given) {
            entry.dosName = *given;
            used.Insert(*given);
        }
    }
    for (const AliasEntry& entry : names) {
        if (entry.dosName != kUnassigned && !retired_.empty()) {
            retired_.erase(Key(entry.dosName));
        }
    }
}

// Whether own[i] keeps its 8.3 form among the names of the same form (`own` sorted by form):
// the name alone of that form, or the one that is that form exactly ("README.TXT" beside
// "readme.txt"), so that an exact name's DOS name needs no look at its case twins.
bool AliasTable::OwnsAmongTwins(const std::vector<std::pair<FcbName, uint32_t>>& own, size_t i,
                                const std::vector<AliasEntry>& names) {
    const bool unique = (i == 0 || own[i - 1].first != own[i].first) &&
                        (i + 1 == own.size() || own[i + 1].first != own[i].first);
    return unique || names[own[i].second].hostName == FromFcbName(own[i].first);
}

// New names that keep themselves: valid 8.3, unique among the new ones once upper-cased (or
// that form exactly), and not held by another. The DOS name of a name that is gone goes to a new
// host name only when it was that name's own: the same name in DOS's eyes, in another case. An
// alias that went is given to no other name.
void AliasTable::GiveOwnNames(std::vector<AliasEntry>& names, DosNameSet& used) {
    std::vector<std::pair<FcbName, uint32_t>> own;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].dosName == kUnassigned) {
            if (const std::optional<FcbName> name = OwnShortName(names[i].hostName)) {
                own.emplace_back(*name, static_cast<uint32_t>(i));
            }
        }
    }
    std::sort(own.begin(), own.end());
    for (size_t i = 0; i < own.size(); ++i) {
        if (!OwnsAmongTwins(own, i, names) || used.Contains(own[i].first)) {
            continue;
        }
        const auto gone = retired_.empty() ? retired_.end() : retired_.find(Key(own[i].first));
        if (gone == retired_.end() || gone->second.ownName) {
            names[own[i].second].dosName = own[i].first;
            used.Insert(own[i].first);
            if (gone != retired_.end()) {
                retired_.erase(gone);
            }
        }
    }
}

// The others in sorted host order, each with the lowest tail that is free: held by no name and
// by no name that is gone. Each basis remembers the next tail to try, so that many names of one
// basis cost no repeated search.
void AliasTable::GiveTailAliases(std::vector<AliasEntry>& names, DosNameSet& used) const {
    std::unordered_map<std::string, uint32_t> nextTail;
    for (AliasEntry& entry : names) {
        if (entry.dosName != kUnassigned) {
            continue;
        }
        const AliasBasis basis = AliasBasisOf(entry.hostName);
        uint32_t& tail = nextTail[Key(Compose(basis.base, basis.extension))];
        for (;;) {
            ++tail;
            const FcbName candidate = WithTail(basis, tail);
            if ((retired_.empty() || !retired_.contains(Key(candidate))) &&
                used.Insert(candidate)) {
                entry.dosName = candidate;
                break;
            }
        }
    }
}

// Into DOS-name order in place, position k taking the entry order[k].second; byHostName_ keeps
// the way back.
void AliasTable::PlaceInDosOrder(std::vector<AliasEntry>& names) {
    std::vector<std::pair<FcbName, uint32_t>> order;
    order.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        order.emplace_back(names[i].dosName, static_cast<uint32_t>(i));
    }
    std::sort(order.begin(), order.end());
    byHostName_.assign(names.size(), 0);
    for (size_t k = 0; k < order.size(); ++k) {
        byHostName_[order[k].second] = static_cast<uint32_t>(k);
    }
    std::vector<bool> placed(names.size(), false);
    for (size_t start = 0; start < names.size(); ++start) {
        if (placed[start]) {
            continue;
        }
        AliasEntry held = std::move(names[start]);
        size_t at = start;
        for (;;) {
            placed[at] = true;
            const size_t from = order[at].second;
            if (from == start) {
                names[at] = std::move(held);
                break;
            }
            names[at] = std::move(names[from]);
            at = from;
        }
    }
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
    if (DeviceNamed(typed)) {
        return {};  // the device's name: a host file of that name has an alias of its own
    }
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
