// Typed paths are outside input: whatever bytes a user types, splitting and resolving them
// never fails other than with a DOS error, and what they resolve to is a list of plain names
// below the drive's root — no separators, no dot steps, no wildcards where none are allowed.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/dos/host_dos_path.h"

namespace kestrelon::host {
namespace {

// Mostly the characters that make paths, with the bytes no name should hold mixed in.
std::string RandomPath(std::mt19937& random) {
    static constexpr std::string_view kAlphabet = "AB.\\/:*?..\\\\x ~\x01\x7F\xE9\xFF";
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<size_t> pick(0, kAlphabet.size() - 1);
    std::string path(length(random), ' ');
    for (char& c : path) {
        c = kAlphabet[pick(random)];
    }
    return path;
}

TEST(DosPathRandom, ResolvesOnlyToPlainNamesBelowTheRoot) {
    std::mt19937 random(20261222);
    const std::vector<PathStep> base = {{"home", true}, {"user", true}};
    int resolved = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string path = RandomPath(random);
        const DosResult<DosPathText> split = SplitDosPath(path);
        if (!split.ok()) {
            continue;
        }
        for (Wildcards wildcards : {Wildcards::Refused, Wildcards::Allowed}) {
            const DosResult<std::vector<PathStep>> steps =
                ResolveSteps(split.value().absolute ? std::vector<PathStep>{} : base,
                             split.value().components, wildcards);
            if (!steps.ok()) {
                continue;
            }
            ++resolved;
            const std::vector<PathStep>& names = steps.value();
            for (size_t i = 0; i < names.size(); ++i) {
                const std::string& name = names[i].name;
                SCOPED_TRACE("path [" + path + "] step [" + name + "]");
                ASSERT_FALSE(name.empty());
                ASSERT_NE(name, ".");
                ASSERT_NE(name, "..");
                ASSERT_EQ(name.find_first_of("\\/:"), std::string::npos);
                if (names[i].isHostName) {
                    continue;
                }
                const bool last = i + 1 == names.size();
                if (wildcards == Wildcards::Refused || !last) {
                    ASSERT_EQ(name.find_first_of("*?"), std::string::npos);
                }
            }
        }
    }
    EXPECT_GT(resolved, 100) << "the generator should reach valid paths too";
}

}  // namespace
}  // namespace kestrelon::host
