// The list window over a real temporary drive C: files made on the host, keys typed as scan
// codes, and the main loop run until its Esc.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "browser/browse_keys.h"
#include "browser/directory_reading.h"
#include "browser/list_window.h"
#include "browser/page_grid.h"
#include "resident/main_loop.h"
#include "tests/browser/dos_shell_pc.h"

namespace kestrelon::shell_testing {

// A grid cell as (column, row).
using Cell = std::pair<int, int>;

inline Cell CellOf(uint16_t slot) {
    return Cell{slot / kSlotsPerColumn - 1, slot % kSlotsPerColumn - 1};
}

class ListFixture : public ::testing::Test {
  protected:
    // Files F000.TXT, F001.TXT, ... of size i.
    void MakeFiles(int count) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "F%03d.TXT", i);
            pc.MakeFile(pc.driveC.Path() / name, std::string(static_cast<size_t>(i), 'x'));
        }
    }
    void Press(uint8_t scan, bool shifted = false) { pc.keyboard.Add(Keystroke{scan, shifted}); }
    // Characters as themselves; <Esc>, <Enter>, <Left>, <Right>, <Up>, <Down> by name.
    void Type(std::string_view script) {
        static const std::pair<std::string_view, uint8_t> kNamed[] = {
            {"Esc", ScanNumber(KeyScan::Esc)},   {"Enter", ScanNumber(KeyScan::Enter)},
            {"Left", ScanNumber(KeyScan::Left)}, {"Right", ScanNumber(KeyScan::Right)},
            {"Up", ScanNumber(KeyScan::Up)},     {"Down", ScanNumber(KeyScan::Down)},
        };
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] != '<') {
                pc.keyboard.Add(KeystrokeFor(script[i]));
                continue;
            }
            const size_t end = script.find('>', i);
            const std::string_view name = script.substr(i + 1, end - i - 1);
            for (const auto& [keyName, make] : kNamed) {
                if (keyName == name) {
                    Press(make);
                }
            }
            i = end;
        }
    }

    // Reads the current directory and shows its first page, as the main loop starts.
    void Show() {
        BuildSearchSpec(shell);
        LoadEntries(shell);
        RedrawPage(shell);
        ShowCursorBar(shell);
    }
    // The cursor and page keys typed so far, ended by a key the list does not take.
    void Browse() {
        Type("x");
        EXPECT_EQ(BrowseKeys(shell).Ascii(), 'x');
    }

    // Runs the main loop over what was typed, then Esc.
    void Run() {
        Type("<Esc>");
        MainLoop(shell);
    }

    Cell Cursor() const { return CellOf(shell.list.cursorSlot); }
    void PutCursor(int column, int row) { SetCursorSlot(shell, PageGrid::CellSlot(column, row)); }
    size_t Tones() { return pc.pc.Sound().Tones().size(); }
    screen_text::Page Page() {
        return screen_text::Page{pc.pc.machine.memory, shell.video.videoSegment};
    }

    DosShellPc pc;
    Shell& shell = *pc.shell;
};

}  // namespace kestrelon::shell_testing
