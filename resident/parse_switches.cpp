// Parsing the command tail one character at a time: each character is upper-cased by clearing
// bit 5 and looked up in the switch table, so "/x", "-X" and "x" all mean X and a word such as
// DATA sets D, A and T.
#include "resident/parse_switches.h"

#include <algorithm>
#include <array>
#include <string>

namespace kestrelon {
namespace {

constexpr char kCarriageReturn = '\r';
constexpr uint8_t kLowerCaseBit = 0x20;
constexpr uint16_t kTailLengthOffset = 0x80;
constexpr uint16_t kTailOffset = 0x81;
constexpr size_t kTailCapacity = 0x7F;  // 81h..FFh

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
        const auto letter = static_cast<char>(static_cast<uint8_t>(raw) & ~kLowerCaseBit);
        for (const SwitchRow& row : kSwitches) {
            if (row.letter == letter) {
                row.apply(settings);
            }
        }
    }
}

std::string_view CommandTailAt(const Memory& memory, uint16_t psp, std::string& storage) {
    const size_t length =
        std::min<size_t>(memory.Read8(FarPtr{psp, kTailLengthOffset}), kTailCapacity);
    storage.clear();
    for (size_t i = 0; i < length; ++i) {
        const auto c =
            static_cast<char>(memory.Read8(FarPtr{psp, static_cast<uint16_t>(kTailOffset + i)}));
        if (c == kCarriageReturn) {
            break;
        }
        storage += c;
    }
    return storage;
}

}  // namespace kestrelon
