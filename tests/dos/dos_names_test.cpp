// The 8.3 name rules: the control-block form, wildcard patterns and matching.
#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

#include <string>

namespace kestrelon {
namespace {

std::string Fcb(const std::optional<FcbName>& name) {
    return name ? std::string(name->data(), name->size()) : std::string("<none>");
}

TEST(DosNames, ToFcbNameGivesTheBlankPaddedUpperCaseForm) {
    struct Case {
        const char* text;
        Wildcards wildcards;
        const char* expected;
    };
    const Case cases[] = {
        {"read.me", Wildcards::Refused, "READ    ME "},
        {"README", Wildcards::Refused, "README     "},
        {"a.b", Wildcards::Refused, "A       B  "},
        {"12345678.123", Wildcards::Refused, "12345678123"},
        {"foo.", Wildcards::Refused, "FOO        "},
        {"~$x-{}.!@#", Wildcards::Refused, "~$X-{}  !@#"},
        {".", Wildcards::Refused, ".          "},
        {"..", Wildcards::Refused, "..         "},
        {"*.*", Wildcards::Allowed, "???????????"},
        {"*", Wildcards::Allowed, "????????   "},
        {"a*b.t?t", Wildcards::Allowed, "A???????T?T"},
        {"*.", Wildcards::Allowed, "????????   "},
        // Refused: too long, two dots, no name part, forbidden characters, blanks, wildcards.
        {"123456789", Wildcards::Refused, "<none>"},
        {"a.1234", Wildcards::Refused, "<none>"},
        {"a.b.c", Wildcards::Refused, "<none>"},
        {".profile", Wildcards::Refused, "<none>"},
        {"", Wildcards::Refused, "<none>"},
        {"a+b", Wildcards::Refused, "<none>"},
        {"a[1]", Wildcards::Refused, "<none>"},
        {"a b", Wildcards::Refused, "<none>"},
        {"a\x01", Wildcards::Refused, "<none>"},
        {"*.*", Wildcards::Refused, "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fcb(ToFcbName(c.text, c.wildcards)), c.expected) << c.text;
    }
}

TEST(DosNames, ToFcbPatternCutsOverlongPartsAsFindFirstDoes) {
    EXPECT_EQ(Fcb(ToFcbPattern("*.html")), "????????HTM");
    EXPECT_EQ(Fcb(ToFcbPattern("longfilename.t*")), "LONGFILET??");
    EXPECT_EQ(Fcb(ToFcbPattern("a.b.c")), "<none>");
}

TEST(DosNames, FromFcbNameJoinsNameAndExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"READ    ME ", "READ.ME"}, {"README     ", "README"}, {"12345678123", "12345678.123"},
        {".          ", "."},       {"..         ", ".."},     {"MY DISK    ", "MY DISK"},
    };
    for (const auto& [fcb, text] : cases) {
        FcbName name;
        std::copy_n(fcb, name.size(), name.begin());
        EXPECT_EQ(FromFcbName(name), text);
    }
}

TEST(DosNames, PatternQuestionMarksMatchAnyCharacterOrBlank) {
    const auto match = [](const char* pattern, const char* name) {
        return MatchesFcbPattern(*ToFcbPattern(pattern), *ToFcbName(name, Wildcards::Refused));
    };
    EXPECT_TRUE(match("*.*", "README"));
    EXPECT_TRUE(match("*.*", "."));
    EXPECT_TRUE(match("*.TXT", "notes.txt"));
    EXPECT_FALSE(match("*.TXT", "notes.txa"));
    EXPECT_TRUE(match("A?.C", "A.C"));  // '?' matches the blank
    EXPECT_FALSE(match("A?.C", "ABC.C"));
    EXPECT_TRUE(match("*.", "MAKEFILE"));
    EXPECT_FALSE(match("*.", "MAKE.BAT"));
    EXPECT_FALSE(match("*.TXT", "."));
}

TEST(DosNames, ForbiddenCharactersAreExactlyDossSet) {
    std::string forbidden;
    for (int c = 0x20; c < 0x80; ++c) {
        if (!IsValidDosNameChar(static_cast<uint8_t>(c))) {
            forbidden += static_cast<char>(c);
        }
    }
    EXPECT_EQ(forbidden, "\"*+,./:;<=>?[\\]|\x7f");
    for (int c = 0; c < 0x20; ++c) {
        EXPECT_FALSE(IsValidDosNameChar(static_cast<uint8_t>(c))) << c;
    }
    EXPECT_TRUE(IsValidDosNameChar(0x80));  // code page letters
}

}  // namespace
}  // namespace kestrelon
