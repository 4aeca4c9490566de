// A directory of names a hostile program could leave behind, listed the way the shell lists it
// (Find First/Next on *.*) and every listed name resolved again: nothing fails to list, each
// listed name reaches its own entry, and nothing reaches a file outside the drive.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "platform/dos/dos_names.h"
#include "tests/dos/file_system_fixture.h"

namespace kestrelon::testing {
namespace {

namespace fs_ = std::filesystem;

// Fills a directory with awkward names, each file holding its own name as content, and adds links
// and a FIFO. The list that a search returns is then fed back into the calls that take a path, so
// listing and resolving must agree on every alias. The content read tells which host file an alias
// reached, and the word "secret" would betray one outside the drive.
TEST(FileSystemHostileNames, EveryNameListsOnceAndResolvesOnlyWithinTheDrive) {
    ScratchDirectory root;
    ScratchDirectory outside;
    outside.Write("secret", "secret");
    // The set includes names that compete for one DOS name: three spellings of twin.txt, and a
    // real VERYLO~1.HTM beside the long name that would otherwise get that alias.
    const std::vector<std::string> names = {
        "a b",
        "trail ",
        " lead",
        "new\nline",
        "tab\there",
        "bell\a",
        "esc\x1b[31m",
        "bad\xff\xfe",
        "caf\xc3\xa9",
        "\xe9t\xe9",
        "twin.txt",
        "TWIN.TXT",
        "Twin.Txt",
        ".hidden",
        "..double",
        "...",
        ".. ",
        "..x..",
        "CON",
        "nul.txt",
        "lpt1",
        "A.B.C",
        "x.",
        "~1",
        "VERYLO~1.HTM",
        "verylongname.html",
        std::string(255, 'n'),
        std::string(254, '.') + "z",
    };
    for (const std::string& name : names) {
        root.Write(name, name);
    }
    fs_::create_symlink(outside / "secret", root / "abs link");
    fs_::create_symlink("../" + outside.Path().filename().string() + "/secret", root / "rel");
    fs_::create_symlink(outside.Path(), root / "outdir");
    fs_::create_symlink("twin.txt", root / "in link");
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0644), 0);

    FileSystem fs(DriveOver(root.Path()));
    const std::vector<std::string> listed = Names(fs, "C:\\*.*", kEverything);
    const std::set<std::string> unique(listed.begin(), listed.end());
    EXPECT_EQ(unique.size(), listed.size()) << "each DOS name once";
    // The 28 files and "in link" make 29 entries.
    EXPECT_EQ(listed.size(), names.size() + 1) << "every file and the inside link; no FIFO, "
                                                  "no link out";
    std::set<std::string> reached;
    for (const std::string& name : listed) {
        ASSERT_TRUE(ToFcbName(name, Wildcards::Refused).has_value()) << name;
        const std::string content = ReadThrough(fs, "C:\\" + name);
        EXPECT_NE(content, "secret") << name;
        reached.insert(content);
        const DosResult<std::string> host = fs.HostPathOf("C:\\" + name);
        ASSERT_TRUE(host.ok()) << name;
        // Resolves links on both sides, so the prefix test compares real locations even if the
        // temporary directory is itself reached through a link.
        const fs_::path real = fs_::canonical(host.value());
        EXPECT_EQ(real.string().rfind(fs_::canonical(root.Path()).string(), 0), 0u) << name;
        EXPECT_TRUE(fs.GetAttributes("C:\\" + name).ok()) << name;
    }
    // 28, not 29, because "in link" reads the same content as twin.txt.
    EXPECT_EQ(reached.size(), names.size()) << "each file reached by its own name";
    // Tries the entries the listing left out, by the names they might have had, and a climb above
    // the root.
    for (const char* out : {"C:\\ABSLIN~1", "C:\\REL", "C:\\OUTDIR\\SECRET", "C:\\FIFO",
                            "C:\\..\\SECRET", "C:\\OUTDIR"}) {
        EXPECT_NE(ReadThrough(fs, out), "secret") << out;
        EXPECT_FALSE(fs.SetAttributes(out, 0x01).ok()) << out;
        EXPECT_FALSE(fs.ChangeDirectory(out).ok()) << out;
    }
    EXPECT_EQ(outside.Read("secret"), "secret");
}

}  // namespace
}  // namespace kestrelon::testing
