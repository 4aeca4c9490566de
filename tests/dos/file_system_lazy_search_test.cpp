// A search takes the directory's names at its start and reads each entry when it reaches it:
// what a later step returns is the directory as it is at that step.
#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "tests/dos/file_system_fixture.h"

namespace kestrelon::testing {
namespace {

// Changes a directory between the steps of a search and checks what the later steps return.
// StartSearch fixes the set of names and their order; NextFound takes that search and a position,
// advances the position, and reads the entry from disk at that moment. Removed entries are
// therefore skipped, changed ones appear with their new size and attributes, and added ones wait
// for the next search. The position belongs to the caller, not to the search, so one search can be
// walked from any point the caller has kept.
std::vector<FoundEntry> Rest(FileSystem& fs, const DirectorySearch& search, uint32_t position) {
    std::vector<FoundEntry> found;
    while (std::optional<FoundEntry> entry = fs.NextFound(search, position)) {
        found.push_back(std::move(*entry));
    }
    return found;
}

std::vector<std::string> NamesOf(const std::vector<FoundEntry>& entries) {
    std::vector<std::string> names;
    for (const FoundEntry& entry : entries) {
        names.push_back(entry.name);
    }
    return names;
}

// Search attribute 0 will show these four files, of 4 bytes each. The constructor body writes them
// after fs is built, so fs must read the directory when a search starts. root has to be declared
// before fs, whose initializer uses its path.
class LazySearchTest : public ::testing::Test {
  protected:
    LazySearchTest() {
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
            root.Write(name, "1234");
        }
    }
    ScratchDirectory root;
    FileSystem fs{DriveOver(root.Path())};
};

// The first step leaves the position after A.TXT. Removing b.txt tests a gap in the middle, which
// must not end the search early, and removing d.txt tests one at the end, where there is nothing
// left to return.
TEST_F(LazySearchTest, AnEntryGoneBeforeItIsReachedIsPassedOver) {
    DosResult<DirectorySearch> search = fs.StartSearch("*.*", 0);
    ASSERT_TRUE(search.ok());
    uint32_t position = 0;
    ASSERT_EQ(fs.NextFound(search.value(), position)->name, "A.TXT");
    std::filesystem::remove(root.Path() / "b.txt");
    std::filesystem::remove(root.Path() / "d.txt");
    EXPECT_EQ(NamesOf(Rest(fs, search.value(), position)), std::vector<std::string>{"C.TXT"});
}

TEST_F(LazySearchTest, EverythingGoneEndsTheSearchAtTheFirstStep) {
    DosResult<DirectorySearch> search = fs.StartSearch("*.*", 0);
    ASSERT_TRUE(search.ok());
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) {
        std::filesystem::remove(root.Path() / name);
    }
    uint32_t position = 0;
    EXPECT_FALSE(fs.NextFound(search.value(), position).has_value());
    // The search succeeded at its start, so the code for finding nothing travels in the search
    // object, and the empty step itself carries no error.
    EXPECT_EQ(search.value().nothing, DosError::NoMoreFiles);
}

TEST_F(LazySearchTest, AnEntryIsReturnedAsItIsWhenReached) {
    DosResult<DirectorySearch> search = fs.StartSearch("*.*", 0);
    ASSERT_TRUE(search.ok());
    uint32_t position = 0;
    ASSERT_EQ(fs.NextFound(search.value(), position)->name, "A.TXT");
    root.Write("b.txt", "a longer content");
    // Follows the write, because the mode 0400 would stop an ordinary user from opening the file
    // to write it.
    std::filesystem::permissions(root.Path() / "b.txt", std::filesystem::perms::owner_read);
    const std::string hidden = "0x22";
    ASSERT_EQ(setxattr((root.Path() / "c.txt").c_str(), "user.DOSATTRIB", hidden.data(),
                       hidden.size(), 0),
              0);
    const std::vector<FoundEntry> rest = Rest(fs, search.value(), position);
    // The search attribute is applied at each step, to the attributes as they are then, so c.txt
    // drops out although its name was taken at the start. The assertion also guards the index
    // below.
    ASSERT_EQ(NamesOf(rest), (std::vector<std::string>{"B.TXT", "D.TXT"}))
        << "hidden since the start: not shown to a search without the hidden bit";
    EXPECT_EQ(rest[0].size, 16u);
    EXPECT_EQ(rest[0].attributes & 0x01, 0x01) << "read-only since the start";
}

TEST_F(LazySearchTest, ANameAddedAfterTheStartIsSeenByTheNextSearch) {
    DosResult<DirectorySearch> search = fs.StartSearch("*.*", 0);
    ASSERT_TRUE(search.ok());
    root.Write("b2.txt", "");
    root.Write("e.txt", "");
    // Position 0 walks the old search from its beginning, and still neither new file appears.
    EXPECT_EQ(NamesOf(Rest(fs, search.value(), 0)),
              (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
    DosResult<std::vector<FoundEntry>> again = fs.Search("*.*", 0);
    ASSERT_TRUE(again.ok());
    // B.TXT comes before B2.TXT because names compare padded with blanks, and a blank sorts before
    // a digit.
    EXPECT_EQ(NamesOf(again.value()),
              (std::vector<std::string>{"A.TXT", "B.TXT", "B2.TXT", "C.TXT", "D.TXT", "E.TXT"}));
}

// The search holds names, not files: the new c.txt is returned in the old one's place, third, with
// its 3 bytes instead of 4.
TEST_F(LazySearchTest, ANameReplacedBeforeItIsReachedGivesTheFileNowThere) {
    DosResult<DirectorySearch> search = fs.StartSearch("*.*", 0);
    ASSERT_TRUE(search.ok());
    std::filesystem::remove(root.Path() / "c.txt");
    root.Write("c.txt", "new");
    const std::vector<FoundEntry> found = Rest(fs, search.value(), 0);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[2].name, "C.TXT");
    EXPECT_EQ(found[2].size, 3u);
}

// A directory of more than 255 entries: a listing's first 255, in ascending DOS names, each
// alias naming the host name it was given, while only the entries returned are read.
TEST(LargeDirectorySearch, TheFirst255AreTheLowestDosNames) {
    ScratchDirectory root;
    // Counts down so that creation order is the reverse of the number order. Even numbers get long
    // names that need aliases, such as long-name-598.txt, and odd ones get names that fit as they
    // are, such as f599.txt. The sizes, i % 7, help tell entries apart.
    for (int i = 599; i >= 0; --i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%03d.txt", i % 2 == 0 ? "long-name-" : "f", i);
        root.Write(name, std::string(static_cast<size_t>(i % 7), 'x'));
    }
    FileSystem fs(DriveOver(root.Path()));
    DosResult<std::vector<FoundEntry>> all = fs.Search("*.*", 0);
    ASSERT_TRUE(all.ok());
    ASSERT_EQ(all.value().size(), 600u);
    // Compares the names in their FCB form, the order a search promises, rather than as plain text
    // with a dot.
    EXPECT_TRUE(std::is_sorted(
        all.value().begin(), all.value().end(), [](const FoundEntry& a, const FoundEntry& b) {
            return ToFcbName(a.name, Wildcards::Refused) < ToFcbName(b.name, Wildcards::Refused);
        }));

    DosResult<DirectorySearch> search = fs.StartSearch("*.*", 0);
    ASSERT_TRUE(search.ok());
    uint32_t position = 0;
    for (size_t i = 0; i < 255; ++i) {
        const std::optional<FoundEntry> entry = fs.NextFound(search.value(), position);
        ASSERT_TRUE(entry.has_value());
        // Compares whole entries, so the stepwise search must agree with the full listing in more
        // than the name.
        EXPECT_EQ(*entry, all.value()[i]);
    }
    // Each alias opens the file it was listed for.
    for (size_t i = 0; i < 255; i += 17) {
        // Steps of 17 take 15 samples, from index 0 to 238.
        DosResult<HostFile> file = fs.Open(all.value()[i].name, OpenAccess::Read);
        ASSERT_TRUE(file.ok()) << all.value()[i].name;
    }
}

}  // namespace
}  // namespace kestrelon::testing
