// The host settings read from environment variables.
#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/support/temp_directory.h"

namespace kestrelon {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

Result<HostSettings, SettingsError> Read(const Variables& variables) {
    return ReadHostSettings(
        [&variables](std::string_view name) -> std::optional<std::string> {
            auto found = variables.find(name);
            if (found == variables.end()) {
                return std::nullopt;
            }
            return found->second;
        },
        "/home/user");
}

HostSettings ReadValid(const Variables& variables) {
    const Result<HostSettings, SettingsError> read = Read(variables);
    if (!read.ok()) {
        ADD_FAILURE() << read.error().message;
        return {};
    }
    return read.value();
}

TEST(HostSettings, NothingSetGivesTheDefaults) {
    const HostSettings settings = ReadValid({});
    EXPECT_EQ(settings.adapter, Adapter::Colour);
    EXPECT_EQ(settings.sound, Sound::Bell);
    EXPECT_EQ(settings.longNames, LongNames::Shown);
    for (const auto& printer : settings.printers) {
        EXPECT_FALSE(printer);
    }
    EXPECT_FALSE(settings.exitPathFile);
    EXPECT_EQ(settings.colours, ColourSupport::Ansi16);
    EXPECT_EQ(settings.drives.roots.at('C'), "/");
    EXPECT_EQ(settings.drives.workingDirectory, "/home/user");
}

TEST(HostSettings, EachVariableSetsItsSetting) {
    const HostSettings settings = ReadValid({
        {"KESTRELON_ADAPTER", "Mono"},
        {"KESTRELON_SOUND", "off"},
        {"KESTRELON_LONG_NAMES", "OFF"},
        {"KESTRELON_LPT2", "/dev/usb/lp0"},
        {"KESTRELON_LPT3", ""},  // empty is unset
        {"KESTRELON_EXIT_PATH_FILE", "/tmp/where"},
        {"KESTRELON_DRIVES", "C=/,D=/mnt/usb"},
        {"COLORTERM", "truecolor"},
    });
    EXPECT_EQ(settings.adapter, Adapter::Monochrome);
    EXPECT_EQ(settings.sound, Sound::Silent);
    EXPECT_EQ(settings.longNames, LongNames::Off);
    EXPECT_FALSE(settings.printers[0]);
    EXPECT_EQ(settings.printers[1], "/dev/usb/lp0");
    EXPECT_FALSE(settings.printers[2]);
    EXPECT_EQ(settings.exitPathFile, "/tmp/where");
    EXPECT_EQ(settings.drives.roots.at('D'), "/mnt/usb");
    EXPECT_EQ(settings.colours, ColourSupport::Direct);
}

// "off", the home trash, or the message that refused the settings.
std::string TrashOutcome(const Variables& variables) {
    const Result<HostSettings, SettingsError> read = Read(variables);
    if (!read.ok()) {
        return read.error().message;
    }
    return read.value().trash ? read.value().trash->homeTrash : "off";
}

TEST(HostSettings, TrashOnPlacesTheHomeTrashAndAnythingButOnOrOffIsRefused) {
    const std::string noHome =
        "KESTRELON_TRASH is 'on', but neither XDG_DATA_HOME nor HOME is an absolute directory";
    const std::pair<Variables, std::string> rows[] = {
        {{}, "off"},
        {{{"KESTRELON_TRASH", ""}, {"HOME", "/home/u"}}, "off"},
        {{{"KESTRELON_TRASH", "Off"}, {"HOME", "/home/u"}}, "off"},
        {{{"KESTRELON_TRASH", "on"}, {"HOME", "/home/u"}}, "/home/u/.local/share/Trash"},
        {{{"KESTRELON_TRASH", "ON"}, {"HOME", "/home/u/"}, {"XDG_DATA_HOME", "/data//"}},
         "/data/Trash"},
        // A relative XDG_DATA_HOME is no base directory, and is passed over.
        {{{"KESTRELON_TRASH", "on"}, {"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}},
         "/home/u/.local/share/Trash"},
        {{{"KESTRELON_TRASH", "yes"}, {"HOME", "/home/u"}},
         "KESTRELON_TRASH is 'yes'; it takes on or off"},
        {{{"KESTRELON_TRASH", "on"}, {"HOME", "home"}}, noHome},
        {{{"KESTRELON_TRASH", "on"}}, noHome},
    };
    for (const auto& [variables, outcome] : rows) {
        EXPECT_EQ(TrashOutcome(variables), outcome) << ::testing::PrintToString(variables);
    }
}

TEST(HostSettings, ColoursFollowColortermAndNoColor) {
    struct Case {
        Variables variables;
        ColourSupport colours;
    };
    const Case cases[] = {
        {{{"COLORTERM", "24bit"}}, ColourSupport::Direct},
        {{{"NO_COLOR", "1"}}, ColourSupport::None},
        {{{"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}}, ColourSupport::None},
        {{{"NO_COLOR", ""}, {"COLORTERM", "truecolor"}}, ColourSupport::Direct},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadValid(c.variables).colours, c.colours)
            << ::testing::PrintToString(c.variables);
    }
}

// Each row: the variables set, then either the drive map and labels they give or the whole
// message that refuses them.
TEST(HostSettings, GoodAndBadValuesGiveTheirSettingsOrTheirMessages) {
    const testing_support::TempDirectory root;
    const std::string dir = root.Path().string();
    std::ofstream(root.Path() / "file") << "x";
    const std::string file = dir + "/file";

    struct Row {
        Variables variables;
        std::map<char, std::string> roots;  // when the values are taken
        std::map<char, std::string> labels;
        std::string message;  // when they are refused
    };
    const Row rows[] = {
        {{}, {{'C', "/"}}, {}, ""},
        {{{"KESTRELON_DRIVES", ""}}, {{'C', "/"}}, {}, ""},
        {{{"KESTRELON_DRIVES", "C=/,D=/mnt/usb"}}, {{'C', "/"}, {'D', "/mnt/usb"}}, {}, ""},
        // Either case; trailing slashes dropped; relative to the working directory; empty
        // items between commas skipped; a directory that does not exist is a drive not ready.
        {{{"KESTRELON_DRIVES", "d=/x/,,E=media/disk,"}},
         {{'D', "/x"}, {'E', "/home/user/media/disk"}},
         {},
         ""},
        {{{"KESTRELON_DRIVES", "C=" + dir + "/gone"}}, {{'C', dir + "/gone"}}, {}, ""},
        {{{"KESTRELON_LABEL_D", "usb stick 2024"}}, {{'C', "/"}}, {{'D', "USB STICK 2"}}, ""},
        {{{"KESTRELON_DRIVES", "C:/tmp"}},
         {},
         {},
         "KESTRELON_DRIVES: 'C:/tmp' is not a drive letter, '=' and a directory (as in "
         "C=/,D=/mnt/usb)"},
        {{{"KESTRELON_DRIVES", "C=/,junk"}},
         {},
         {},
         "KESTRELON_DRIVES: 'junk' is not a drive letter, '=' and a directory (as in "
         "C=/,D=/mnt/usb)"},
        {{{"KESTRELON_DRIVES", "1=/y"}},
         {},
         {},
         "KESTRELON_DRIVES: '1=/y' names no drive: a drive letter is A to Z"},
        {{{"KESTRELON_DRIVES", "C=/,D=" + file}},
         {},
         {},
         "KESTRELON_DRIVES: drive D: is " + file + ", which is not a directory"},
        {{{"KESTRELON_DRIVES", "C=/,c=/tmp"}}, {}, {}, "KESTRELON_DRIVES: drive C: is given twice"},
        {{{"KESTRELON_DRIVES", "E="}},
         {},
         {},
         "KESTRELON_DRIVES: 'E=' gives drive E: no directory"},
        {{{"KESTRELON_ADAPTER", "cga2"}},
         {},
         {},
         "KESTRELON_ADAPTER is 'cga2'; it takes colour or mono"},
        {{{"KESTRELON_SOUND", "loud"}}, {}, {}, "KESTRELON_SOUND is 'loud'; it takes on or off"},
        {{{"KESTRELON_LONG_NAMES", "short"}},
         {},
         {},
         "KESTRELON_LONG_NAMES is 'short'; it takes on or off"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.variables));
        const Result<HostSettings, SettingsError> read = Read(row.variables);
        if (!row.message.empty()) {
            ASSERT_FALSE(read.ok());
            EXPECT_EQ(read.error().message, row.message);
            continue;
        }
        ASSERT_TRUE(read.ok()) << read.error().message;
        EXPECT_EQ(read.value().drives.roots, row.roots);
        EXPECT_EQ(read.value().drives.labels, row.labels);
        EXPECT_EQ(read.value().drives.workingDirectory, "/home/user");
    }
}

TEST(HostSettings, AnUnknownValueIsRefusedWithTheVariableNamed) {
    for (const char* variable : {"KESTRELON_ADAPTER", "KESTRELON_SOUND", "KESTRELON_LONG_NAMES"}) {
        const Result<HostSettings, SettingsError> read = Read({{variable, "loud"}});
        ASSERT_FALSE(read.ok()) << variable;
        const std::string& message = read.error().message;
        EXPECT_NE(message.find(variable), std::string::npos) << message;
        EXPECT_NE(message.find("loud"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace kestrelon
