// DOS 8.3 parsing for function 29h: separators, drive letter, name and extension with '*'
// expanded to '?', upper case, blank padding, and the option bits that keep fields.
#include "platform/dos/parse_filename.h"

#include <algorithm>

namespace kestrelon {

namespace {

bool Has(uint8_t options, ParseOption option) {
    return (options & static_cast<uint8_t>(option)) != 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsSeparator(char c) {
    return c == ':' || c == '.' || c == ';' || c == ',' || c == '=' || c == '+';
}

// Characters that end a name field: controls, blank and the ones DOS reserves.
bool IsTerminator(char c) {
    if (static_cast<unsigned char>(c) <= 0x20) {
        return true;
    }
    switch (c) {
        case '.':
        case '"':
        case '/':
        case '\\':
        case '[':
        case ']':
        case ':':
        case '|':
        case '<':
        case '>':
        case '+':
        case '=':
        case ';':
        case ',':
            return true;
        default:
            return false;
    }
}

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Reads one field (name or extension) into `field`; returns whether any character was there.
bool ReadField(std::string_view text, size_t& at, uint8_t* field, size_t width) {
    size_t start = at;
    size_t filled = 0;
    while (at < text.size() && !IsTerminator(text[at])) {
        char c = text[at++];
        if (c == '*') {
            while (filled < width) {
                field[filled++] = '?';
            }
        } else if (filled < width) {
            field[filled++] = static_cast<uint8_t>(Upper(c));
        }
    }
    while (filled < width) {
        field[filled++] = ' ';
    }
    return at != start;
}

}  // namespace

ParsedFileName ParseFileName(std::string_view text, uint8_t options, const FcbBytes& before,
                             const std::function<bool(uint8_t)>& valid) {
    ParsedFileName result;
    result.fcb = before;
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) {
        ++at;
    }
    if (Has(options, ParseOption::SkipLeadingSeparators)) {
        while (at < text.size() && (IsBlank(text[at]) || IsSeparator(text[at]))) {
            ++at;
        }
    }

    bool badDrive = false;
    char letter = at < text.size() ? Upper(text[at]) : '\0';
    if (letter >= 'A' && letter <= 'Z' && at + 1 < text.size() && text[at + 1] == ':') {
        uint8_t drive = static_cast<uint8_t>(letter - 'A' + 1);
        badDrive = !valid(drive);
        result.fcb[0] = drive;
        at += 2;
    } else if (!Has(options, ParseOption::KeepDrive)) {
        result.fcb[0] = 0;
    }

    std::array<uint8_t, 8> name{};
    size_t nameAt = at;
    if (ReadField(text, nameAt, name.data(), name.size())) {
        std::copy(name.begin(), name.end(), result.fcb.begin() + 1);
        at = nameAt;
    } else if (!Has(options, ParseOption::KeepName)) {
        std::fill(result.fcb.begin() + 1, result.fcb.begin() + 9, ' ');
    }

    if (at < text.size() && text[at] == '.') {
        ++at;
        std::array<uint8_t, 3> extension{};
        ReadField(text, at, extension.data(), extension.size());
        std::copy(extension.begin(), extension.end(), result.fcb.begin() + 9);
    } else if (!Has(options, ParseOption::KeepExtension)) {
        std::fill(result.fcb.begin() + 9, result.fcb.end(), ' ');
    }

    result.consumed = at;
    if (badDrive) {
        result.status = ParseStatus::InvalidDrive;
    } else {
        for (size_t i = 1; i < result.fcb.size(); ++i) {
            if (result.fcb[i] == '?') {
                result.status = ParseStatus::Wildcards;
            }
        }
    }
    return result;
}

}  // namespace kestrelon
