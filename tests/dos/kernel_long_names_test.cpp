// DOS 7's long-name query (INT 21h 7160h, CL = 02h) over real directories: the full long path
// in code page 437, the errors of a path that is not there, and the code page conversion.
#include <string>
#include <vector>

#include "platform/dos/host_name_cp437.h"
#include "tests/dos/kernel_test_machine.h"

namespace kestrelon::testing {
namespace {

constexpr FarPtr kPath{kScratch, 0x0000};
constexpr FarPtr kAnswer{kScratch, 0x0200};

class KernelLongNames : public KernelTest {
  protected:
    Registers& LongPath(std::string_view path, uint8_t cl = 0x02, uint16_t ax = 0x7160) {
        Put(kPath, path);
        machine.memory.WriteString(kAnswer, "untouched");
        machine.cpu.ds = kPath.segment;
        machine.cpu.si = kPath.offset;
        machine.cpu.es = kAnswer.segment;
        machine.cpu.di = kAnswer.offset;
        machine.cpu.cx = cl;
        return Call(ax);
    }
    std::string Answer() { return machine.memory.ReadString(kAnswer, 300); }

    // The 8.3 name DOS lists for the only entry matching a pattern in a directory.
    std::string ShortName(std::string_view pattern) {
        auto found = dos->Files().Search(pattern, 0x16);
        EXPECT_TRUE(found.ok()) << pattern;
        std::vector<std::string> names;
        for (const FoundEntry& entry : found.value()) {
            if (!entry.name.starts_with('.')) {
                names.push_back(entry.name);
            }
        }
        EXPECT_EQ(names.size(), 1u) << pattern;
        return names.empty() ? std::string() : names[0];
    }
};

TEST_F(KernelLongNames, AnswersTheFullLongPathOfAnAliasedPath) {
    std::filesystem::create_directories(driveC.Path() / "Long Directory");
    std::ofstream(driveC.Path() / "Long Directory" / "caf\xC3\xA9 au lait.txt");
    const std::string directory = ShortName("C:\\*.*");
    const std::string file = ShortName("C:\\" + directory + "\\*.TXT");
    ASSERT_EQ(directory, "LONGDI~1");

    Registers& r = LongPath("C:\\" + directory + "\\" + file);
    ASSERT_FALSE(r.Carry()) << r.ax;
    EXPECT_EQ(Answer(), "C:\\Long Directory\\caf\x82 au lait.txt") << "é is 82h in CP437";

    // A relative path, in lower case, is answered from the current directory.
    ASSERT_FALSE(CallWithPath(0x3B00, "\\" + directory).Carry());
    ASSERT_FALSE(LongPath(file).Carry());
    EXPECT_EQ(Answer(), "C:\\Long Directory\\caf\x82 au lait.txt");

    ASSERT_FALSE(LongPath("C:\\").Carry());
    EXPECT_EQ(Answer(), "C:\\") << "a root is its drive";
}

TEST_F(KernelLongNames, AnEightThreeNameAnswersItsHostCase) {
    MakeFile("ReadMe.txt");
    ASSERT_FALSE(LongPath("C:\\README.TXT").Carry());
    EXPECT_EQ(Answer(), "C:\\ReadMe.txt");
}

TEST_F(KernelLongNames, PathsThatAreNotThereFailAsDosFails) {
    MakeFile("here.txt");
    struct Case {
        std::string_view path;
        uint16_t error;
    };
    for (const Case& c : {Case{"C:\\GONE.TXT", 0x02}, Case{"C:\\NODIR\\HERE.TXT", 0x03},
                          Case{"C:\\*.TXT", 0x03}, Case{"Z:\\HERE.TXT", 0x0F}}) {
        Registers& r = LongPath(c.path);
        EXPECT_TRUE(r.Carry()) << c.path;
        EXPECT_EQ(r.ax, c.error) << c.path;
        EXPECT_EQ(Answer(), "untouched") << c.path << ": the buffer is left alone";
    }
}

TEST_F(KernelLongNames, OnlyTheLongPathNameOfItsQueriesIsOffered) {
    MakeFile("here.txt");
    Registers& other = LongPath("C:\\HERE.TXT", 0x02, 0x7139);
    EXPECT_TRUE(other.Carry());
    EXPECT_EQ(other.ax, 0x7100) << "as DOS without long names answers";
    Registers& shortName = LongPath("C:\\HERE.TXT", 0x01);
    EXPECT_TRUE(shortName.Carry());
    EXPECT_EQ(shortName.ax, 0x01);
}

TEST_F(KernelLongNames, APathPastTheBufferIsRefused) {
    const std::string directory(200, 'd');
    std::filesystem::create_directories(driveC.Path() / directory);
    std::ofstream(driveC.Path() / directory / std::string(59, 'f'));
    std::ofstream(driveC.Path() / directory / std::string(60, 'g'));
    const std::string dosDirectory = "C:\\" + ShortName("C:\\*.*");

    // "C:\" + 200 + "\" + 59 = 263 characters: past 260.
    Registers& tooLong = LongPath(dosDirectory + "\\" + ShortName(dosDirectory + "\\F*.*"));
    EXPECT_TRUE(tooLong.Carry());
    EXPECT_EQ(tooLong.ax, 0x03);

    std::filesystem::remove(driveC.Path() / directory / std::string(60, 'g'));
    std::ofstream(driveC.Path() / directory / std::string(56, 'g'));
    // 3 + 200 + 1 + 56 = 260: the longest that fits with its zero.
    ASSERT_FALSE(LongPath(dosDirectory + "\\" + ShortName(dosDirectory + "\\G*.*")).Carry());
    EXPECT_EQ(Answer().size(), 260u);
}

TEST(CodePage437, HostNamesBecomeTheirGlyphsOrTheStandIn) {
    struct Case {
        std::string_view hostName;
        std::string_view expected;
    };
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"},
        {"caf\xC3\xA9", "caf\x82"},  // é
        {"\xC3\x9C"
         "ber",
         "\x9A"
         "ber"},                                     // Ü
        {"\xE2\x96\x91\xE2\x94\x80", "\xB0\xC4"},    // ░ ─
        {"\xE2\x98\xBA", "\x01"},                    // ☺ has a glyph at 01h
        {"\xE2\x8C\x82", "\x7F"},                    // ⌂
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},  // CJK: no glyph
        {"\xF0\x9F\x98\x80!", "?!"},                 // an emoji, four bytes
        {"a\\b", "a?b"},                             // a backslash is no separator
        {"tab\there\x7F", "tab?here?"},              // control characters
        {"\xFF\xFE.bin", "??.bin"},                  // not UTF-8
        {"\xC3", "?"},                               // cut short
        {"\xC0\xAF", "??"},                          // overlong '/'
        {"\xED\xA0\x80", "???"},                     // a surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HostNameToCp437(c.hostName), c.expected) << c.hostName;
    }
}

}  // namespace
}  // namespace kestrelon::testing
