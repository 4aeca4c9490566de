// The file commands over a real temporary drive C: (and A:), files made on the host, hashed
// before and after, the command run on typed keys.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browser/marks.h"
#include "commands/file_commands.h"
#include "tests/browser/list_fixture.h"
#include "tests/dos/host_listing.h"

namespace kestrelon::shell_testing {

namespace fs = std::filesystem;

class FileCommandTest : public ListFixture {
  protected:
    fs::path C(const fs::path& relative) const { return pc.driveC.Path() / relative; }
    fs::path A(const fs::path& relative) const { return pc.driveA.Path() / relative; }
    void Make(const fs::path& relative, std::string_view content = "") {
        pc.MakeFile(C(relative), content);
    }
    void MakeDirectory(const fs::path& relative) { fs::create_directories(C(relative)); }
    static std::string Content(const fs::path& path) { return testing::FileContent(path); }
    // FNV-1a of the bytes, for the before-and-after checks.
    static uint64_t Digest(const fs::path& path) {
        uint64_t hash = 0xCBF29CE484222325u;
        for (char c : Content(path)) {
            hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001B3u;
        }
        return hash;
    }
    static void ReadOnly(const fs::path& path) {
        fs::permissions(path,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }
    // Host names of a directory, sorted.
    static std::vector<std::string> HostNames(const fs::path& directory) {
        return testing::SortedHostNames(directory);
    }
    void PutCursorOnName(const std::string& name) {
        for (int column = 0; column < 5; ++column) {
            for (int row = 0; row < 17; ++row) {
                const uint16_t slot = PageGrid::CellSlot(column, row);
                const DirEntry* entry = shell.pageGrid.EntryAt(slot);
                if (entry != nullptr && FormatEntryName(*entry) == name) {
                    SetCursorSlot(shell, slot);
                    ShowCursorBar(shell);
                    return;
                }
            }
        }
        FAIL() << "no entry " << name;
    }
    void Mark(const std::string& name) {
        PutCursorOnName(name);
        MarkEntry(shell);
    }
    std::vector<std::string> Listed() const {
        std::vector<std::string> names;
        for (uint16_t i = 0; i < shell.entries.entryCount; ++i) {
            names.push_back(FormatEntryName(*shell.entries.entryOrder[i]));
        }
        return names;
    }
    // Runs the command on the keys; all of them are used and it returns.
    template <typename Command>
    void RunCommand(Command command, std::string_view keys) {
        TypeKeys(pc, keys);
        command(shell);
        EXPECT_TRUE(pc.keyboard.Done()) << keys;
    }
    // Runs the command until it waits for a key after the keys: the screen as it asks.
    template <typename Command>
    void RunUntilItWaits(Command command, std::string_view keys) {
        TypeKeys(pc, keys);
        EXPECT_THROW(command(shell), OutOfKeys) << keys;
    }
    // The message line's text, blanks trimmed.
    std::string MessageLine() {
        std::string text = Page().Text(24, 2, 77);
        size_t first = text.find_first_not_of(' ');
        size_t last = text.find_last_not_of(' ');
        return first == std::string::npos ? "" : text.substr(first, last - first + 1);
    }
    // The prompt line from column 4, blanks at the end trimmed.
    std::string PromptLine() {
        std::string text = Page().Text(22, 4, 76);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    std::string CommandBarStart() { return Page().Text(22, 5, 8); }
};

inline constexpr const char* kPressAnyKey = "Press any key to return to menu";

}  // namespace kestrelon::shell_testing
