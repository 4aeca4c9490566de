// Edit templates of the fixed-format entries and the table of the time template, which decides
// its editable positions and the characters each accepts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kestrelon {

inline constexpr std::string_view kPasswordTemplate = "--------";
inline constexpr std::string_view kDateTemplate = "00/00/00";
inline constexpr std::string_view kTimeTemplate = "00:00-m";

// One entry: a template character and the characters allowed where it stands. A table ends
// with an entry whose template character is zero.
struct TemplateTableEntry {
    char templateChar;
    std::string_view allowed;
};

inline constexpr std::array<TemplateTableEntry, 3> kTimeTemplateTable{{
    {'0', "0123456789"},
    {'-', "APap"},
    {'\0', {}},
}};

}  // namespace kestrelon
