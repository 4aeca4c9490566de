// KESTRELON_TRASH and the home trash's place, read with the other host settings.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "host/host_settings.h"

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

TEST(TrashSetting, OnPlacesTheHomeTrashAndAnythingElseButOffIsRefused) {
    struct Row {
        Variables variables;
        std::optional<std::string> homeTrash;  // none: off
        std::string message;                   // when refused
    };
    const Row rows[] = {
        {{}, std::nullopt, ""},
        {{{"KESTRELON_TRASH", ""}, {"HOME", "/home/u"}}, std::nullopt, ""},
        {{{"KESTRELON_TRASH", "Off"}, {"HOME", "/home/u"}}, std::nullopt, ""},
        {{{"KESTRELON_TRASH", "on"}, {"HOME", "/home/u"}}, "/home/u/.local/share/Trash", ""},
        {{{"KESTRELON_TRASH", "ON"}, {"HOME", "/home/u/"}, {"XDG_DATA_HOME", "/data//"}},
         "/data/Trash",
         ""},
        // A relative XDG_DATA_HOME is no base directory, and is passed over.
        {{{"KESTRELON_TRASH", "on"}, {"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}},
         "/home/u/.local/share/Trash",
         ""},
        {{{"KESTRELON_TRASH", "yes"}, {"HOME", "/home/u"}},
         std::nullopt,
         "KESTRELON_TRASH is 'yes'; it takes on or off"},
        {{{"KESTRELON_TRASH", "on"}, {"HOME", "home"}},
         std::nullopt,
         "KESTRELON_TRASH is 'on', but neither XDG_DATA_HOME nor HOME is an absolute directory"},
        {{{"KESTRELON_TRASH", "on"}},
         std::nullopt,
         "KESTRELON_TRASH is 'on', but neither XDG_DATA_HOME nor HOME is an absolute directory"},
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
        const std::optional<TrashConfig>& trash = read.value().trash;
        ASSERT_EQ(trash.has_value(), row.homeTrash.has_value());
        if (trash) {
            EXPECT_EQ(trash->homeTrash, *row.homeTrash);
        }
    }
}

}  // namespace
}  // namespace kestrelon
