// The long name under the bar: the entry's DOS path from the search spec's directory and its
// NAME.EXT, one 7160h query per change of entry, the answer's last name compared with the
// 8.3 name.
#include "browser/long_name.h"

#include <algorithm>

#include "browser/browser_context.h"
#include "browser/directory_reading.h"
#include "platform/services/dos_calls.h"
#include "screen/status_notes.h"

namespace kestrelon {
namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameButForCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

// Entries whose 8.3 name is their only name: the dot entry and the volume label.
bool HasHostName(const DirEntry& entry, std::string_view name) {
    return !name.empty() && !name.starts_with('.') && !entry.Has(EntryAttribute::VolumeLabel);
}

void Remember(LongNameState& state, std::string_view path) {
    state.askedPath.fill('\0');
    std::copy_n(path.begin(), std::min(path.size(), state.askedPath.size() - 1),
                state.askedPath.begin());
}

// The text the status line should carry for the bar's entry; the entry asked about last keeps
// its text without a new query.
std::string TextForBar(BrowserContext& shell) {
    LongNameState& state = shell.longNames;
    const DirEntry* entry = shell.list.currentEntry;
    const std::string_view name(shell.list.currentName.data());
    if (state.setting == LongNames::Off || entry == nullptr || !HasHostName(*entry, name)) {
        Remember(state, "");
        return {};
    }
    const std::string path = SearchSpecDirectory(shell) + std::string(name);
    if (path.size() >= state.askedPath.size()) {
        Remember(state, "");
        return {};
    }
    if (path == state.askedPath.data()) {
        return std::string(shell.statusNotes.longName.data());
    }
    Remember(state, path);
    DosResult<std::string> longPath = DosLongPathName(shell.services, path);
    return longPath.ok() ? LongNameToShow(longPath.value(), name) : std::string();
}

}  // namespace

std::string LongNameToShow(std::string_view longPath, std::string_view shortName) {
    const size_t cut = longPath.find_last_of('\\');
    std::string_view last = cut == std::string_view::npos ? longPath : longPath.substr(cut + 1);
    if (last.empty() || SameButForCase(last, shortName)) {
        return {};
    }
    return std::string(last.substr(0, kMessageLineWidth));
}

bool UpdateLongName(BrowserContext& shell) {
    const std::string text = TextForBar(shell);
    auto& shown = shell.statusNotes.longName;
    if (text == shown.data()) {
        return false;
    }
    shown.fill('\0');
    std::copy_n(text.begin(), std::min(text.size(), shown.size() - 1), shown.begin());
    return true;
}

void ForgetLongName(BrowserContext& shell) {
    Remember(shell.longNames, "");
}

}  // namespace kestrelon
