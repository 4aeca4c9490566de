// How host names show as DOS names: names that keep themselves, aliases with their ~N tails,
// hostile names, and that an alias always reaches exactly its own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon::testing {
namespace {

struct AliasCase {
    std::string hostName;
    std::string dosName;
};

// Every file holds its own host name, so reading it through its DOS name tells which file the
// DOS name reached.
std::map<std::string, std::string> AliasesShown(FileSystem& fs) {
    std::map<std::string, std::string> shown;
    for (const std::string& name : Names(fs, "C:\\*.*", kEverything)) {
        shown[ReadThrough(fs, "C:\\" + name)] = name;
    }
    return shown;
}

const std::vector<AliasCase> kAliasCases = {
    {"readme.txt", "README.TXT"},             // valid once upper-cased: keeps itself
    {"-rf", "-RF"},                           // a leading hyphen is a valid character
    {"Long File Name.text", "LONGFI~1.TEX"},  // blanks leave the basis; 3 of the extension
    {"longfilename1.txt", "LONGFI~1.TXT"},    // tails count per basis and extension
    {"a+b=c.txt", "A_B_C~1.TXT"},             // + = become '_'
    {"[x];y,z", "_X__Y_~1"},                  // [ ] ; , become '_'
    {"archive.tar.gz", "ARCHIV~1.GZ"},        // the extension after the last dot
    {"CASE.txt", "CASE~1.TXT"},               // case twins: neither keeps the name,
    {"Case.TXT", "CASE~2.TXT"},               // numbered in sorted host order
    {"TWIN.TXT", "TWIN.TXT"},                 // the exact 8.3 form keeps itself
    {"twin.txt", "TWIN~1.TXT"},               // ... and its case twin takes a tail
    {".bashrc", "BASHRC~1"},                  // the leading dot dropped (and hidden)
    {"...", "_~1"},                           // nothing left of the basis
    {"caf\xc3\xa9.txt", "CAF_~1.TXT"},        // one '_' for a UTF-8 character
    {"bad\xff\xfename", "BAD__N~1"},          // one '_' for each stray byte
    {"tab\tname", "TAB_NA~1"},                // control characters
    {std::string(255, 'q'), "QQQQQQ~1"},      // the longest host name
    {"x.htmlx", "X~1.HTM"},                   // a long extension
    {"longfi~2.txt", "LONGFI~2.TXT"},         // a real name that looks like an alias
    {"longfilename3.txt", "LONGFI~3.TXT"},    // ... is skipped by the tails
};

TEST(FileSystemNames, HostNamesShowAsTheirAliasesAndEachAliasReachesItsFile) {
    ScratchDirectory root;
    for (const AliasCase& c : kAliasCases) {
        root.Write(c.hostName, c.hostName);
    }
    FileSystem fs(DriveOver(root.Path()));
    const std::map<std::string, std::string> shown = AliasesShown(fs);
    EXPECT_EQ(shown.size(), kAliasCases.size()) << "each host name listed once";
    for (const AliasCase& c : kAliasCases) {
        const auto found = shown.find(c.hostName);
        ASSERT_NE(found, shown.end()) << c.hostName;
        EXPECT_EQ(found->second, c.dosName) << c.hostName;
    }
}

TEST(FileSystemNames, AliasesAreTheSameWhateverTheCreationOrderAndInstance) {
    ScratchDirectory forward;
    ScratchDirectory backward;
    for (const AliasCase& c : kAliasCases) {
        forward.Write(c.hostName, c.hostName);
    }
    for (auto c = kAliasCases.rbegin(); c != kAliasCases.rend(); ++c) {
        backward.Write(c->hostName, c->hostName);
    }
    FileSystem first(DriveOver(forward.Path()));
    const std::map<std::string, std::string> once = AliasesShown(first);
    EXPECT_EQ(AliasesShown(first), once) << "a second listing";
    FileSystem second(DriveOver(forward.Path()));
    EXPECT_EQ(AliasesShown(second), once) << "another instance";
    FileSystem reversed(DriveOver(backward.Path()));
    EXPECT_EQ(AliasesShown(reversed), once) << "created in the opposite order";
}

TEST(FileSystemNames, DirectoryOrderIsAscendingByDosName) {
    ScratchDirectory root;
    for (const char* name : {"zeta", "Alpha.c", "beta.txt", "a.b", "ab", "Long name here"}) {
        root.Write(name, "");
    }
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "*.*", 0),
              (std::vector<std::string>{"A.B", "AB", "ALPHA.C", "BETA.TXT", "LONGNA~1", "ZETA"}));
}

TEST(FileSystemNames, LookupsIgnoreCaseAndReachLongNames) {
    ScratchDirectory root;
    root.Write("MixedCase.Txt", "mixed");
    root.Write("A long name.txt", "long");
    FileSystem fs(DriveOver(root.Path()));
    for (const char* typed : {"mixedcase.txt", "MIXEDCASE.TXT", "C:/mixedCASE.txt"}) {
        EXPECT_EQ(ReadThrough(fs, typed), "mixed") << typed;
    }
    for (const char* typed : {"ALONGN~1.TXT", "a long name.TXT", "A long name.txt"}) {
        EXPECT_EQ(ReadThrough(fs, typed), "long") << typed;
    }
}

// A directory named by its own 8.3 form, or by the one host name of that form, is entered
// without its parent's listing while no table of the parent is kept; every answer is the one
// the table gives, in a small parent and in one of a thousand names more.
TEST(FileSystemNames, DirectoriesReachedWithoutTheTableAsByTheTable) {
    ScratchDirectory root;
    for (const char* name : {"SUB", "sub", "dos", "nul", "SUB~1", "lone", "dotted", "dotted.",
                             "twin", "Twin", "manyletters"}) {
        root.MakeDirectories(name);
        root.Write(std::string(name) + "/WHO", name);
    }
    std::filesystem::create_directory_symlink("dos", root / "LINK");
    struct Case {
        const char* path;
        const char* text;  // the current directory's text after entering it
        const char* who;   // the directory reached
    };
    const Case cases[] = {
        {"C:\\SUB", "SUB", "SUB"},        // the exact name, beside its case twin
        {"C:\\sub", "SUB", "SUB"},        // in any other case: the DOS name
        {"C:\\SUB~1", "SUB~1", "SUB~1"},  // a host name that looks like an alias keeps it
        {"C:\\SUB~2", "SUB~2", "sub"},    // the twin's alias
        {"C:\\DOS", "DOS", "dos"},        // a lower-case host name, alone of its form
        {"C:\\lone", "LONE", "lone"},
        {"C:\\LONE\\..\\Lone", "LONE", "lone"},
        {"C:\\DOTTED~2", "DOTTED~2", "dotted."},  // a trailing dot: a twin of the same form
        {"C:\\DOTTED", "DOTTED~1", "dotted"},
        {"C:\\TWIN~2", "TWIN~2", "twin"},
        {"C:\\TWIN", nullptr, nullptr},  // twins of another case: neither
        {"C:\\MANYLE~1", "MANYLE~1", "manyletters"},
        {"C:\\NUL", nullptr, nullptr},  // a device's name never reaches the directory
        {"C:\\NUL~1", "NUL~1", "nul"},  // ... its alias does
        {"C:\\LINK", "LINK", "dos"},    // a link to a directory, followed below the root
        {"C:\\LINK\\..\\SUB", "SUB", "SUB"},
    };
    const auto check = [&](const char* parent) {
        for (const bool listedFirst : {false, true}) {
            for (const Case& c : cases) {
                const std::string where =
                    std::string(c.path) + " in " + parent + (listedFirst ? ", listed first" : "");
                FileSystem fs(DriveOver(root.Path()));
                if (listedFirst) {
                    (void)Names(fs, "C:\\*.*", kEverything);  // the root's table kept
                }
                const DosResult<void> entered = fs.ChangeDirectory(c.path);
                if (c.text == nullptr) {
                    EXPECT_FALSE(entered.ok()) << where;
                    continue;
                }
                ASSERT_TRUE(entered.ok()) << where;
                EXPECT_EQ(fs.CurrentDirectory(0).value(), c.text) << where;
                EXPECT_EQ(ReadThrough(fs, "WHO"), c.who) << where;
            }
        }
    };
    check("a small parent");
    for (int i = 0; i < 1000; ++i) {
        root.Write("F" + std::to_string(i), "");
    }
    check("a large parent");
}

// A kept table gives a DOS name to the name it was first shown for: an exact name added later
// is its case twin, reached through its own alias.
TEST(FileSystemNames, AKeptTableDecidesOverAnExactNameAddedLater) {
    ScratchDirectory root;
    root.MakeDirectories("hist");
    root.Write("hist/WHO", "hist");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "C:\\*.*", kEverything), (std::vector<std::string>{"HIST"}));
    std::thread([&] {
        root.MakeDirectories("HIST");
        root.Write("HIST/WHO", "HIST");
    }).join();
    EXPECT_EQ(ReadThrough(fs, "C:\\HIST\\WHO"), "hist");
    EXPECT_EQ(ReadThrough(fs, "C:\\HIST~1\\WHO"), "HIST");
    FileSystem fresh(DriveOver(root.Path()));
    EXPECT_EQ(ReadThrough(fresh, "C:\\HIST\\WHO"), "HIST");
}

TEST(FileSystemNames, AnAliasKeepsItsNameWhileTheDirectoryChanges) {
    ScratchDirectory root;
    root.Write("verylongname0.html", "verylongname0.html");
    root.Write("verylongname2.html", "verylongname2.html");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "*.*", 0), (std::vector<std::string>{"VERYLO~1.HTM", "VERYLO~2.HTM"}));
    // Another program adds a name that sorts between the two, after the listing.
    std::thread([&] { root.Write("verylongname1.html", "verylongname1.html"); }).join();
    ASSERT_TRUE(fs.Delete("C:\\VERYLO~2.HTM").ok());
    EXPECT_FALSE(root.Exists("verylongname2.html")) << "the file the listing showed";
    EXPECT_TRUE(root.Exists("verylongname1.html"));
    EXPECT_EQ(AliasesShown(fs),
              (std::map<std::string, std::string>{{"verylongname0.html", "VERYLO~1.HTM"},
                                                  {"verylongname1.html", "VERYLO~3.HTM"}}))
        << "the new name takes the lowest free tail; ~2 stays with the name that went";
    EXPECT_EQ(fs.Delete("C:\\VERYLO~2.HTM").error(), DosError::FileNotFound);
    EXPECT_EQ(ReadThrough(fs, "VERYLO~2.HTM"), "<error 2>");

    // A name that comes back (an editor saving by rename) gets its alias again.
    root.Write("verylongname2.html", "verylongname2.html");
    EXPECT_EQ(ReadThrough(fs, "VERYLO~2.HTM"), "verylongname2.html");
    root.Write("verylongname9.html", "verylongname9.html");
    EXPECT_EQ(ReadThrough(fs, "VERYLO~4.HTM"), "verylongname9.html");

    // The next run numbers in sorted order again.
    FileSystem next(DriveOver(root.Path()));
    EXPECT_EQ(AliasesShown(next),
              (std::map<std::string, std::string>{{"verylongname0.html", "VERYLO~1.HTM"},
                                                  {"verylongname1.html", "VERYLO~2.HTM"},
                                                  {"verylongname2.html", "VERYLO~3.HTM"},
                                                  {"verylongname9.html", "VERYLO~4.HTM"}}));
}

TEST(FileSystemNames, ANameGoneLeavesItsAliasUnusedAndItsOwnNameToItsCaseTwin) {
    ScratchDirectory root;
    root.Write("second long name", "2");
    root.Write("readme.txt", "old");
    FileSystem fs(DriveOver(root.Path()));
    EXPECT_EQ(Names(fs, "*.*", 0), (std::vector<std::string>{"README.TXT", "SECOND~1"}));
    // A new name must show at once, even within the same tick of the file system's clock.
    root.Write("second long name too", "3");
    EXPECT_EQ(Names(fs, "*.*", 0),
              (std::vector<std::string>{"README.TXT", "SECOND~1", "SECOND~2"}));
    std::filesystem::remove(root / "second long name");
    std::filesystem::remove(root / "readme.txt");
    root.Write("README.TXT", "new");
    root.Write("second~1", "looks like the alias");
    EXPECT_EQ(ReadThrough(fs, "SECOND~1"), "<error 2>") << "not the host name that matches it";
    EXPECT_EQ(ReadThrough(fs, "SECOND~2"), "3");
    EXPECT_EQ(ReadThrough(fs, "README.TXT"), "new") << "the same DOS name, so the same name";
    EXPECT_EQ(Names(fs, "*.*", 0),
              (std::vector<std::string>{"README.TXT", "SECOND~2", "SECOND~3"}));
}

// While another thread adds and removes names of one basis, every alias read through keeps
// reaching the host name it reached first, or nothing once that name is gone.
TEST(FileSystemNames, AliasesHoldWhileAnotherThreadChangesTheDirectory) {
    ScratchDirectory root;
    for (int i = 0; i < 8; i += 2) {
        const std::string name = "verylongname" + std::to_string(i) + ".html";
        root.Write(name, name);
    }
    FileSystem fs(DriveOver(root.Path()));
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (unsigned step = 0; !stop; ++step) {
            const std::string name = "verylongname" + std::to_string((step * 7) % 9) + ".html";
            if (root.Exists(name)) {
                std::filesystem::remove(root / name);
            } else {
                root.Write(name, name);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    std::map<std::string, std::string> meaning;  // DOS name -> the host name it reached first
    std::vector<std::string> wrong;
    for (int round = 0; round < 300 && wrong.empty(); ++round) {
        for (const std::string& name : Names(fs, "*.*", 0)) {
            const std::string reached = ReadThrough(fs, name);
            if (reached.empty() || reached.starts_with("<error")) {
                continue;  // gone, or caught while being written
            }
            const auto [known, added] = meaning.emplace(name, reached);
            if (!added && known->second != reached) {
                wrong.push_back(name + " reached " + reached + " after " + known->second);
            }
        }
    }
    stop = true;
    changer.join();
    EXPECT_EQ(wrong, std::vector<std::string>{});
}

}  // namespace
}  // namespace kestrelon::testing
