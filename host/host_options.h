// The Linux command line: words that begin with two hyphens are the host's own (--help,
// --version, and "--", after which the words name the command a resident copy runs); every
// other word belongs to the DOS command tail, joined by blanks, where each switch letter counts.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelon {

enum class HostAction : uint8_t {
    Run,          // start the program with the command tail
    ShowHelp,     // --help
    ShowVersion,  // --version
    Refuse,       // an option the host does not know: `error` says which
};

struct HostOptions {
    HostAction action = HostAction::Run;
    std::string commandTail;                // the DOS words joined by blanks
    std::vector<std::string> childCommand;  // the words after "--"
    std::string error;
};

// The arguments after the program's name.
HostOptions ParseHostOptions(std::span<const std::string> arguments);

// The texts of --help and --version.
std::string HelpText(std::string_view version);
std::string VersionText(std::string_view version);

}  // namespace kestrelon
