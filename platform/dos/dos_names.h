// The 8.3 name rules of DOS: which characters a name may hold, the 11-byte blank-padded form of a
// file control block, and wildcard matching on that form. Pure functions, no file system.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrelon {

// 8 bytes of name and 3 of extension, upper case, padded with blanks.
using FcbName = std::array<char, 11>;

enum class Wildcards : uint8_t { Refused, Allowed };

// False for the characters DOS forbids in a name: control characters and
// " * + , . / : ; < = > ? [ \ ] |  (the wildcards are handled apart by the callers).
bool IsValidDosNameChar(uint8_t c);

// "read.me" -> "READ    ME ". With wildcards allowed, '*' fills the rest of its part with '?'
// ("*.*" -> "???????????"). Nothing for a name that is not a strict 8.3 name (too long, two
// dots, a blank or a forbidden character, an empty name part).
std::optional<FcbName> ToFcbName(std::string_view name, Wildcards allowed);

// A search pattern as DOS's find first reads it: like ToFcbName with wildcards, but a name part
// longer than 8 or an extension longer than 3 is cut, as DOS cuts it ("*.html" -> "*.HTM").
std::optional<FcbName> ToFcbPattern(std::string_view pattern);

// "READ.ME", "README"; the "." and ".." entries give "." and "..".
std::string FromFcbName(const FcbName& name);
// The same into `text`, which keeps its storage.
void AssignFcbName(std::string& text, const FcbName& name);

// '?' in the pattern matches any character or blank; every other byte must be equal.
bool MatchesFcbPattern(const FcbName& pattern, const FcbName& name);

// Whether the text holds '*' or '?'.
bool HasWildcards(std::string_view text);

}  // namespace kestrelon
