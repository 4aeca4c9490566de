// The current path, the search spec, and the fill of the entry table from a DOS directory
// search on searchDTA.
#include "browser/directory_reading.h"

#include <algorithm>
#include <cstring>

#include "browser/browser_context.h"
#include "browser/long_name.h"
#include "browser/sort_settings.h"
#include "platform/dos/dta_layout.h"
#include "platform/services/dos_calls.h"

namespace kestrelon {
namespace {

FarPtr DtaAt(const BrowserContext& shell, DtaField field) {
    return shell.search.searchDTA + static_cast<uint16_t>(field);
}

void StoreSearchSpec(BrowserContext& shell, const std::string& spec) {
    auto& buffer = shell.search.searchSpec;
    size_t length = std::min(spec.size(), buffer.size() - 1);
    std::copy_n(spec.begin(), length, buffer.begin());
    buffer[length] = '\0';
}

void FindFirstOnSearchSpec(BrowserContext& shell) {
    DosSetDta(shell.services, shell.search.searchDTA);
    const bool found =
        DosFindFirst(shell.services, shell.search.searchSpec.data(), kListSearchAttribute).ok();
    shell.search.searchFound = found ? 1 : 0;
}

// Steps 3 to 6: size, time, date, the split name (a dot entry as "." and blanks) and the
// attribute with only the bits a disk entry can carry.
void CopyFromDta(BrowserContext& shell, DirEntry& entry) {
    const Memory& memory = shell.machine.memory;
    entry.fileSize = static_cast<uint32_t>(memory.Read16(DtaAt(shell, DtaField::Size))) |
                     static_cast<uint32_t>(memory.Read16(DtaAt(shell, DtaField::Size) + 2)) << 16;
    entry.fileTime = memory.Read16(DtaAt(shell, DtaField::Time));
    entry.fileDate = memory.Read16(DtaAt(shell, DtaField::Date));
    std::string name = memory.ReadString(DtaAt(shell, DtaField::Name), kDtaNameBytes - 1);
    std::string split = DosParseName(shell.services, name).fcbName;
    if (!name.empty() && name[0] == '.') {
        split.assign(kFcbNameBytes, ' ');
        split[0] = '.';
    }
    std::copy_n(split.begin(), entry.baseName.size(), entry.baseName.begin());
    std::copy_n(split.begin() + entry.baseName.size(), entry.extension.size(),
                entry.extension.begin());
    entry.attrib =
        static_cast<uint8_t>(memory.Read8(DtaAt(shell, DtaField::Attribute)) & kDiskAttributeMask);
}

bool DtaNameIsParent(const BrowserContext& shell) {
    return shell.machine.memory.ReadString(DtaAt(shell, DtaField::Name), kDtaNameBytes - 1)
        .starts_with("..");
}

// Find Next past "..": true when the search has another entry for the list.
bool FindNextListed(BrowserContext& shell) {
    bool next = DosFindNext(shell.services).ok();
    while (next && DtaNameIsParent(shell)) {
        next = DosFindNext(shell.services).ok();
    }
    return next;
}

}  // namespace

std::string GetCurrentPath(BrowserContext& shell) {
    std::string path;
    path += static_cast<char>('A' + DosCurrentDrive(shell.services));
    path += ":\\";
    DosResult<std::string> directory = DosCurrentDirectory(shell.services);
    if (directory.ok()) {
        path += directory.value();
    }
    if (path.ends_with('.')) {
        path.pop_back();
    }
    if (path.ends_with("\\\\")) {
        path.pop_back();
    }
    return path;
}

std::string SearchSpecDirectory(const BrowserContext& shell) {
    std::string_view spec(shell.search.searchSpec.data());
    const size_t cut = spec.find_last_of(":\\");
    return cut == std::string_view::npos ? std::string() : std::string(spec.substr(0, cut + 1));
}

std::string AppendCurrentPath(BrowserContext& shell) {
    std::string path = GetCurrentPath(shell);
    if (!path.ends_with('\\')) {
        path += '\\';
    }
    return path;
}

void BuildSearchSpec(BrowserContext& shell) {
    DosSetDta(shell.services, shell.search.searchDTA);
    StoreSearchSpec(shell, AppendCurrentPath(shell) + shell.search.defaultFilespec.data());
    FindFirstOnSearchSpec(shell);
}

void StartSearch(BrowserContext& shell) {
    FindFirstOnSearchSpec(shell);
}

void LoadEntries(BrowserContext& shell) {
    EntryTable& table = shell.entries;
    table.markedCount = 0;
    shell.list.pageIndex = 0;
    table.entryCount = 0;
    table.entryOrder[0] = &table.entryTable[0];
    shell.statusNotes.cutNotice = kFlagClear;
    ForgetLongName(shell);

    if (shell.search.searchFound != 0) {
        for (;;) {
            DirEntry& entry = table.entryTable[table.entryCount];
            CopyFromDta(shell, entry);
            ++table.entryCount;
            table.entryOrder[table.entryCount] =
                table.entryCount < kEntryCapacity ? &table.entryTable[table.entryCount] : nullptr;
            if (table.entryCount == kEntryCapacity) {
                // The table is full: one more entry tells the status line that some are left
                // out; the rest of the search is not read.
                if (FindNextListed(shell)) {
                    shell.statusNotes.cutNotice = kFlagSet;
                }
                break;
            }
            if (!FindNextListed(shell)) {
                break;
            }
        }
    }

    table.entryOrder[table.entryCount] = nullptr;
    table.lastOrderSlot = &table.entryOrder[table.entryCount == 0 ? 0 : table.entryCount - 1];
    SortEntries(shell);
}

}  // namespace kestrelon
