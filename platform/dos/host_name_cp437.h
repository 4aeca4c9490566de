// Host names in the kernel's code page, 437: what the long-name functions hand a DOS program.
// Host names are UTF-8 (any byte string on Linux); each character with a CP437 glyph becomes
// that byte, every other character (and every byte that is not valid UTF-8) the stand-in.
#pragma once

#include <string>
#include <string_view>

namespace kestrelon {

// What a character without a CP437 glyph becomes.
inline constexpr char kCodePageStandIn = '?';

// One host name in CP437. Control characters and the backslash, which would read as DOS's
// path separator, become the stand-in as well; the result never holds a zero byte.
std::string HostNameToCp437(std::string_view hostName);

// The same, and whether any stand-in took a character's place (what DOS 7's long-name search
// reports in its conversion flags).
struct Cp437Name {
    std::string text;
    bool standIns = false;
};
Cp437Name ConvertHostName(std::string_view hostName);

}  // namespace kestrelon
