// Whether the terminal has an alternate screen, and the codes that enter and leave it. A
// pop-up drawn there leaves the user's own screen, cursor and scrollback to the terminal,
// which gives them back exactly when the alternate screen is left, after any resize.
#pragma once

#include <optional>
#include <string>

namespace kestrelon {

struct AlternateScreenCodes {
    std::string enter;
    std::string leave;

    bool operator==(const AlternateScreenCodes&) const = default;
};

// The terminal's smcup and rmcup from terminfo (without padding); for a terminal terminfo does
// not know, xterm's mode 1049 where the name is that of an xterm-like terminal; otherwise
// nothing. A terminfo entry without the pair (the Linux console's) has no alternate screen.
std::optional<AlternateScreenCodes> AlternateScreenOf(const char* term);

}  // namespace kestrelon
