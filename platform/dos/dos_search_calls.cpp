// Find First and Find Next (INT 21h 4Eh/4Fh): the back end's snapshot of the matches is kept
// under a key that the DTA's search state names, and handed out one entry per call.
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
    DosResult<std::vector<FoundEntry>> found =
        WithCriticalErrors([&] { return files_.Search(pattern, attributes); }, DiskArea::Directory);
    if (!found.ok()) {
        return found.failure();
    }
    if (found.value().empty()) {
        return DosError::NoMoreFiles;
    }
    uint8_t drive = static_cast<uint8_t>(files_.CurrentDrive() + 1);
    if (pattern.size() >= 2 && pattern[1] == ':') {
        char letter = static_cast<char>(pattern[0] & ~0x20);
        drive = static_cast<uint8_t>(letter - 'A' + 1);
    }
    FcbBytes fcb =
        ParseFileName(LastComponent(pattern), 0, FcbBytes{}, [](uint8_t) { return true; }).fcb;
    std::string pattern11(fcb.begin() + 1, fcb.end());

    uint32_t key = searches_.Add(std::move(found).value());
    const FoundEntry* first = searches_.Take(key, 0);
    WriteFoundEntry(machine_.memory, dta_, *first);
    WriteSearchState(machine_.memory, dta_, drive, pattern11, attributes, SearchPosition{key, 1});
    return {};
}

DosResult<void> Dos::FindNext() {
    SearchPosition position = ReadSearchPosition(machine_.memory, dta_);
    const FoundEntry* entry =
        position.key == 0 ? nullptr : searches_.Take(position.key, position.next);
    if (entry == nullptr) {
        return DosError::NoMoreFiles;
    }
    WriteFoundEntry(machine_.memory, dta_, *entry);
    position.next += 1;
    Memory& memory = machine_.memory;
    // Only the index moves; the rest of the search state stays as Find First left it.
    memory.Write16(dta_ + static_cast<uint16_t>(DtaField::NextIndex),
                   static_cast<uint16_t>(position.next));
    memory.Write16(dta_ + static_cast<uint16_t>(DtaField::NextIndex) + 2,
                   static_cast<uint16_t>(position.next >> 16));
    return {};
}

}  // namespace kestrelon
