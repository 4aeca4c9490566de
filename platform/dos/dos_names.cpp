// The 8.3 name rules: valid characters, the blank-padded control-block form, wildcard matching.
#include "platform/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kestrelon {
namespace {

constexpr std::string_view kForbidden = "\"*+,./:;<=>?[\\]|";
// The characters a DOS name may hold, by code: every name of a listing is checked character by
// character, so a table rather than a search of kForbidden.
constexpr std::array<bool, 256> kValidNameChars = [] {
    std::array<bool, 256> valid{};
    for (size_t c = 0x20; c < valid.size(); ++c) {
        valid[c] = c != 0x7F && kForbidden.find(static_cast<char>(c)) == std::string_view::npos;
    }
    return valid;
}();
constexpr size_t kBaseLength = 8;
constexpr size_t kExtensionLength = 3;

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

enum class Overlong : uint8_t { Refuse, Cut };

// Fills `out` (blank-padded) from one part of a name. '*' fills the rest with '?'.
bool FillPart(std::string_view part, char* out, size_t width, Wildcards wildcards,
              Overlong overlong) {
    size_t at = 0;
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        const bool wildcard = c == '*' || c == '?';
        if (wildcard && wildcards == Wildcards::Refused) {
            return false;
        }
        if (!wildcard && (c == ' ' || !IsValidDosNameChar(static_cast<uint8_t>(c)))) {
            return false;
        }
        if (c == '*') {
            while (at < width) {
                out[at++] = '?';
            }
            return true;  // what follows a '*' in the same part is ignored, as DOS does
        }
        if (at == width) {
            return overlong == Overlong::Cut;
        }
        out[at++] = Upper(c);
    }
    return true;
}

std::optional<FcbName> Convert(std::string_view text, Wildcards wildcards, Overlong overlong) {
    FcbName result;
    result.fill(' ');
    if (text == "." || text == "..") {
        for (size_t i = 0; i < text.size(); ++i) {
            result[i] = '.';
        }
        return result;
    }
    const size_t dot = text.find('.');
    const std::string_view base = text.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    if (base.empty() || extension.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    if (!FillPart(base, result.data(), kBaseLength, wildcards, overlong) ||
        !FillPart(extension, result.data() + kBaseLength, kExtensionLength, wildcards, overlong)) {
        return std::nullopt;
    }
    return result;
}

}  // namespace

bool IsValidDosNameChar(uint8_t c) {
    return kValidNameChars[c];
}

std::optional<FcbName> ToFcbName(std::string_view name, Wildcards allowed) {
    return Convert(name, allowed, Overlong::Refuse);
}

std::optional<FcbName> ToFcbPattern(std::string_view pattern) {
    return Convert(pattern, Wildcards::Allowed, Overlong::Cut);
}

std::string FromFcbName(const FcbName& name) {
    std::string result;
    AssignFcbName(result, name);
    return result;
}

void AssignFcbName(std::string& text, const FcbName& name) {
    std::array<char, kBaseLength + 1 + kExtensionLength> shown{};
    size_t length = kBaseLength;
    while (length > 0 && name[length - 1] == ' ') {
        --length;
    }
    std::copy_n(name.begin(), length, shown.begin());
    size_t extension = kExtensionLength;
    while (extension > 0 && name[kBaseLength + extension - 1] == ' ') {
        --extension;
    }
    if (extension > 0) {
        shown[length++] = '.';
        std::copy_n(name.begin() + kBaseLength, extension, shown.begin() + length);
        length += extension;
    }
    text.assign(shown.data(), length);
}

bool MatchesFcbPattern(const FcbName& pattern, const FcbName& name) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) {
            return false;
        }
    }
    return true;
}

bool HasWildcards(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

}  // namespace kestrelon
