// Parsing the command tail one character at a time: each character is upper-cased by clearing
// bit 5 and looked up in the switch table, so "/x", "-X" and "x" all mean X and a word such as
// DATA sets D, A and T.
#include "resident/parse_switches.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/dos/dos_layout.h"
#include "screen/text_routines.h"

namespace kestrelon {
namespace {

constexpr char kCarriageReturn = '\r';
// The bytes from the tail to the end of the PSP (81h..FFh).
constexpr size_t kTailCapacity = dos::psp::kParagraphs * 16 - dos::psp::kTail;

struct SwitchRow {
    char letter;
    void (*apply)(Settings&);
};

constexpr std::array<SwitchRow, 10> kSwitches = {{
    {'X', [](Settings& s) { s.executeOnly = kFlagSet; }},
    {'T', [](Settings& s) { s.blankingEnabled = kFlagSet; }},
    {'B',
     [](Settings& s) {
         s.compositeBW = kFlagSet;
         s.monoMode = kFlagSet;
     }},
    {'N', [](Settings& s) { ChooseSortKey(s.sort, SortKeyChoice::None); }},
    {'F', [](Settings& s) { ChooseSortKey(s.sort, SortKeyChoice::FileName); }},
    {'E', [](Settings& s) { ChooseSortKey(s.sort, SortKeyChoice::Extension); }},
    {'C', [](Settings& s) { ChooseSortKey(s.sort, SortKeyChoice::CreationDate); }},
    {'S', [](Settings& s) { ChooseSortKey(s.sort, SortKeyChoice::Size); }},
    {'A', [](Settings& s) { ChooseSortOrder(s.sort, SortOrderChoice::Ascending); }},
    {'D', [](Settings& s) { ChooseSortOrder(s.sort, SortOrderChoice::Descending); }},
}};

}  // namespace

void ParseSwitches(std::string_view tail, Settings& settings) {
    for (char raw : tail) {
        if (raw == kCarriageReturn) {
            return;
        }
        const auto letter = UpperCased(raw);
        for (const SwitchRow& row : kSwitches) {
            if (row.letter == letter) {
                row.apply(settings);
            }
        }
    }
}

std::string_view CommandTailAt(const Memory& memory, uint16_t psp, std::string& storage) {
    const size_t length =
        std::min<size_t>(memory.Read8(FarPtr{psp, dos::psp::kTailLength}), kTailCapacity);
    storage.clear();
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<char>(
            memory.Read8(FarPtr{psp, static_cast<uint16_t>(dos::psp::kTail + i)}));
        if (c == kCarriageReturn) {
            break;
        }
        storage += c;
    }
    return storage;
}

}  // namespace kestrelon
