// Splitting the command line between the host and the DOS command tail.
#include "host/host_options.h"

namespace kestrelon {

namespace {

constexpr std::string_view kOptionPrefix = "--";

}  // namespace

HostOptions ParseHostOptions(std::span<const std::string> arguments) {
    HostOptions options;
    std::vector<std::string> tailWords;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!word.starts_with(kOptionPrefix)) {
            tailWords.push_back(word);
            continue;
        }
        if (word == kOptionPrefix) {
            options.childCommand.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        arguments.end());
            break;
        }
        if (word == "--help") {
            options.action = HostAction::ShowHelp;
            return options;
        }
        if (word == "--version") {
            options.action = HostAction::ShowVersion;
            return options;
        }
        options.action = HostAction::Refuse;
        options.error = "unknown option '" + word + "'";
        return options;
    }
    for (const std::string& word : tailWords) {
        if (!options.commandTail.empty()) {
            options.commandTail += ' ';
        }
        options.commandTail += word;
    }
    return options;
}

std::string HelpText(std::string_view version) {
    std::string text = "Usage: kestrelon [SWITCHES...] [-- COMMAND...]\n";
    text += "A pop-up file manager for the terminal (version ";
    text += version;
    text += R"().

Switch letters count anywhere in the words, in either case ("X", "-x", "/x"):
  X   run the file browser once in the current directory, then return
  T   blank the screen after five minutes without a key (resident mode)
  B   black-and-white monitor: the monochrome attribute set
  N   leave the list unsorted            A   sort in ascending order
  F   sort by file name (the default)    D   sort in descending order
  E   sort by extension                  C   sort by creation date
  S   sort by size
Without X, Kestrelon stays resident over the shell (or over COMMAND after "--").

Keys: arrows, PgUp, PgDn, Home, End move; + and - mark; Enter enters a directory; S sorts;
F1 reads the directory again; F10 shows the function keys, Alt+F10 the help screen; Esc
leaves.

Environment:
  KESTRELON_DRIVES          drive map, for example C=/,D=/mnt/usb (default C=/)
  KESTRELON_LABEL_C         volume label of drive C: (any drive letter)
  KESTRELON_ADAPTER         colour (default) or mono: the display adapter modelled
  KESTRELON_SOUND           off: no terminal bell for the tones
  KESTRELON_LONG_NAMES      off: row 24 never shows the long name under the bar
  KESTRELON_LPT1..3         file or device that receives a printer's bytes
  KESTRELON_EXIT_PATH_FILE  file that receives the directory on leaving
  KESTRELON_TRASH           on: Erase and Purge move files into the trash
  KESTRELON_HOTKEY          the key that calls the shell up besides Ctrl+Ins: F11, F12,
                            C-Space, C-], C-\, C-^, M- and a letter or digit (M-k),
                            or C-Ins (the default)
  NO_COLOR                  show the page without colour
  COLORTERM                 truecolor or 24bit: the adapter's exact colours

Options:
  --help      show this text and exit
  --version   show the version and exit

See kestrelon(1).
)";
    return text;
}

std::string VersionText(std::string_view version) {
    std::string text = "kestrelon ";
    text += version;
    text += '\n';
    return text;
}

}  // namespace kestrelon
