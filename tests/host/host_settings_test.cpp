// The host settings read from environment variables.
#include "host/host_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kestrelon {
namespace {

using Variables = std::map<std::string, std::string, std::less<>>;

std::variant<HostSettings, SettingsError> Read(const Variables& variables) {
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
    std::variant<HostSettings, SettingsError> read = Read(variables);
    if (const auto* error = std::get_if<SettingsError>(&read)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<HostSettings>(read);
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

TEST(HostSettings, AnUnknownValueIsRefusedWithTheVariableNamed) {
    for (const char* variable : {"KESTRELON_ADAPTER", "KESTRELON_SOUND", "KESTRELON_LONG_NAMES"}) {
        std::variant<HostSettings, SettingsError> read = Read({{variable, "loud"}});
        ASSERT_TRUE(std::holds_alternative<SettingsError>(read)) << variable;
        const std::string& message = std::get<SettingsError>(read).message;
        EXPECT_NE(message.find(variable), std::string::npos) << message;
        EXPECT_NE(message.find("loud"), std::string::npos) << message;
    }
}

}  // namespace
}  // namespace kestrelon
