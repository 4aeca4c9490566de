// The alternate screen from terminfo, read through unibilium (the library libtermkey reads it
// with).
#include "host/alternate_screen.h"

extern "C" {
#include <unibilium.h>
}

#include <array>
#include <memory>
#include <string_view>

#include "host/terminal_sequences.h"

namespace kestrelon {

namespace {

// Names of terminals that take xterm's alternate screen mode, for when terminfo lacks them.
constexpr std::array<std::string_view, 11> kXtermLikeNames = {
    "xterm", "screen", "tmux", "rxvt", "alacritty", "kitty", "foot", "wezterm", "vte", "konsole",
    "gnome"};

// A terminfo string without its padding ("$<5>"), which is for the terminal driver to wait.
std::string WithoutPadding(std::string_view text) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '$' && at + 1 < text.size() && text[at + 1] == '<') {
            const size_t end = text.find('>', at);
            if (end != std::string_view::npos) {
                at = end;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

struct UnibiDeleter {
    void operator()(unibi_term* entry) const { unibi_destroy(entry); }
};

}  // namespace

std::optional<AlternateScreenCodes> AlternateScreenOf(const char* term) {
    if (term == nullptr || term[0] == '\0') {
        return std::nullopt;
    }
    const std::unique_ptr<unibi_term, UnibiDeleter> entry(unibi_from_term(term));
    if (entry) {
        const char* enter = unibi_get_str(entry.get(), unibi_enter_ca_mode);
        const char* leave = unibi_get_str(entry.get(), unibi_exit_ca_mode);
        if (enter == nullptr || leave == nullptr || enter[0] == '\0' || leave[0] == '\0') {
            return std::nullopt;
        }
        return AlternateScreenCodes{WithoutPadding(enter), WithoutPadding(leave)};
    }
    const std::string_view name = term;
    for (const std::string_view prefix : kXtermLikeNames) {
        if (name.starts_with(prefix)) {
            return AlternateScreenCodes{std::string(kEnterAlternateScreen),
                                        std::string(kLeaveAlternateScreen)};
        }
    }
    return std::nullopt;
}

}  // namespace kestrelon
