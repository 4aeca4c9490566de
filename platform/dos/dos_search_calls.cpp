// Find First and Find Next (INT 21h 4Eh/4Fh): the back end's search is kept under a key that
// the DTA's search state names, with its position, and read on one entry per call.
#include "platform/dos/dos_kernel.h"
#include "platform/dos/parse_filename.h"

namespace kestrelon {

namespace {

std::string_view LastComponent(std::string_view path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

DosResult<void> Dos::FindFirst(std::string_view pattern, uint8_t attributes) {
    DirectorySearch search = TRY(WithCriticalErrors(
        [&] { return files_.StartSearch(pattern, attributes); }, DiskArea::Directory));
    uint32_t position = 0;
    if (!files_.NextFound(search, position, found_)) {
        return search.nothing;
    }
    uint8_t drive = static_cast<uint8_t>(files_.CurrentDrive() + 1);
    if (pattern.size() >= 2 && pattern[1] == ':') {
        char letter = static_cast<char>(pattern[0] & ~0x20);
        drive = static_cast<uint8_t>(letter - 'A' + 1);
    }
    FcbBytes fcb =
        ParseFileName(LastComponent(pattern), 0, FcbBytes{}, [](uint8_t) { return true; }).fcb;
    std::string pattern11(fcb.begin() + 1, fcb.end());

    // A search whose first entry was its last is over: no key.
    const uint32_t key =
        position < search.Positions() ? searches_.Add(std::move(search)) : uint32_t{0};
    WriteFoundEntry(machine_.memory, dta_, found_);
    WriteSearchState(machine_.memory, dta_, drive, pattern11, attributes,
                     SearchPosition{key, position});
    return {};
}

DosResult<void> Dos::FindNext() {
    SearchPosition position = ReadSearchPosition(machine_.memory, dta_);
    DirectorySearch* search = position.key == 0 ? nullptr : searches_.Find(position.key);
    if (search == nullptr) {
        return DosError::NoMoreFiles;
    }
    const bool found = files_.NextFound(*search, position.next, found_);
    if (!found || position.next >= search->Positions()) {
        searches_.Drop(position.key);
    }
    if (!found) {
        return DosError::NoMoreFiles;
    }
    WriteFoundEntry(machine_.memory, dta_, found_);
    WriteSearchNext(machine_.memory, dta_, position.next);
    return {};
}

}  // namespace kestrelon
