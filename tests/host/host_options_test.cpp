// The command line split between the host's options and the DOS command tail.
#include "host/host_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrelon {
namespace {

struct OptionsCase {
    std::vector<std::string> arguments;
    HostAction action;
    std::string commandTail;
    std::vector<std::string> childCommand;
};

TEST(HostOptions, DoubleHyphenWordsNeverReachTheCommandTail) {
    const OptionsCase cases[] = {
        {{}, HostAction::Run, "", {}},
        {{"X"}, HostAction::Run, "X", {}},
        {{"-x"}, HostAction::Run, "-x", {}},
        // Every other word is the DOS program's, joined by blanks; its letters are switches.
        {{"/x", "data", "-"}, HostAction::Run, "/x data -", {}},
        {{"--help"}, HostAction::ShowHelp, "", {}},
        {{"X", "--version"}, HostAction::ShowVersion, "", {}},
        {{"--version", "--help"}, HostAction::ShowVersion, "", {}},
        // After "--" the words are the resident copy's command, options or not.
        {{"X", "--", "bash", "--help"}, HostAction::Run, "X", {"bash", "--help"}},
        {{"--", "X"}, HostAction::Run, "", {"X"}},
        {{"--drive", "C=/"}, HostAction::Refuse, "", {}},
        {{"X", "--help=all"}, HostAction::Refuse, "", {}},
    };
    for (const OptionsCase& c : cases) {
        const std::string shown = ::testing::PrintToString(c.arguments);
        const HostOptions options = ParseHostOptions(c.arguments);
        EXPECT_EQ(options.action, c.action) << shown;
        if (c.action == HostAction::Run) {
            EXPECT_EQ(options.commandTail, c.commandTail) << shown;
            EXPECT_EQ(options.childCommand, c.childCommand) << shown;
        }
    }
}

TEST(HostOptions, AnUnknownOptionIsNamedInTheError) {
    const std::vector<std::string> arguments = {"X", "--colour"};
    const HostOptions options = ParseHostOptions(arguments);
    ASSERT_EQ(options.action, HostAction::Refuse);
    EXPECT_NE(options.error.find("--colour"), std::string::npos) << options.error;
}

TEST(HostOptions, HelpAndVersionCarryTheVersion) {
    EXPECT_EQ(VersionText("4.2"), "kestrelon 4.2\n");
    const std::string help = HelpText("4.2");
    EXPECT_TRUE(help.starts_with("Usage: kestrelon ")) << help;
    EXPECT_NE(help.find("4.2"), std::string::npos);
    EXPECT_EQ(help.back(), '\n');
}

}  // namespace
}  // namespace kestrelon
