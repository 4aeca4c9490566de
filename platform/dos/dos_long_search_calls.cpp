// DOS 7's long-name Find First, Find Next and Find Close (INT 21h 714Eh, 714Fh, 71A1h): the
// back end's search, kept under a handle rather than in a DTA, entry by entry as 4Eh reads
// them, with the entries that lack a required attribute passed over.
#include "platform/dos/dos_kernel.h"

namespace kestrelon {

namespace {

// "*" matches every name, as "*.*" does: the long-name search's rule, where 4Eh's "*" takes
// only names without an extension.
std::string LongPattern(std::string_view pattern) {
    std::string text(pattern);
    const size_t cut = text.find_last_of("\\:");
    if (text.substr(cut == std::string::npos ? 0 : cut + 1) == "*") {
        text += ".*";
    }
    return text;
}

}  // namespace

DosResult<LongFound> Dos::LongFindFirst(std::string_view pattern, uint8_t allowed,
                                        uint8_t required) {
    DirectorySearch started = TRY(WithCriticalErrors(
        [&] { return files_.StartSearch(LongPattern(pattern), allowed); }, DiskArea::Directory));
    LongSearch search;
    search.required = required;
    search.owner = currentPsp_;
    const DosError nothing = started.nothing;
    search.search.emplace(std::move(started));
    while (std::optional<FoundEntry> entry = files_.NextFound(*search.search, search.position)) {
        if ((entry->attributes & required) != required) {
            continue;
        }
        if (search.position >= search.search->Positions()) {
            search.search.reset();  // its first entry was its last: nothing left to hold
        }
        std::optional<uint16_t> handle = longSearches_.Add(std::move(search));
        if (!handle) {
            return DosError::TooManyOpenFiles;
        }
        return LongFound{*handle, std::move(*entry)};
    }
    return nothing;
}

DosResult<FoundEntry> Dos::LongFindNext(uint16_t handle) {
    LongSearch* search = longSearches_.Find(handle);
    if (search == nullptr) {
        return DosError::InvalidHandle;
    }
    while (search->search) {
        std::optional<FoundEntry> entry = files_.NextFound(*search->search, search->position);
        if (!entry || search->position >= search->search->Positions()) {
            search->search.reset();
        }
        if (entry && (entry->attributes & search->required) == search->required) {
            return std::move(*entry);
        }
    }
    return DosError::NoMoreFiles;
}

DosResult<void> Dos::LongFindClose(uint16_t handle) {
    if (!longSearches_.Close(handle)) {
        return DosError::InvalidHandle;
    }
    return {};
}

}  // namespace kestrelon
