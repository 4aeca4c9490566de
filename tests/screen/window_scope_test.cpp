// The window scope: the scheme and windowRect come back on every way out, a program's end
// unwinding through the window draws nothing, and the monochrome scheme is never replaced.
#include "screen/window_scope.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "resident/shell.h"

namespace kestrelon {
namespace {

class WindowScopeTest : public testing::Test {
  protected:
    WindowScopeTest() {
        shell.video.monoMode = kFlagClear;
        shell.video.attrNormal = 0x17;
        shell.video.attrWindow = 0x1F;
        shell.video.attrHighlight = 0x70;
        shell.draw.attrTitle = 0x1E;
        shell.draw.windowRect = kBefore;
    }
    void ExpectRestored() {
        EXPECT_EQ(shell.video.attrNormal, 0x17);
        EXPECT_EQ(shell.video.attrWindow, 0x1F);
        EXPECT_EQ(shell.video.attrHighlight, 0x70);
        EXPECT_EQ(shell.draw.attrTitle, 0x1E);
        EXPECT_EQ(shell.draw.windowRect, kBefore);
    }
    static constexpr ScreenRect kBefore{{2, 0}, {21, 79}};
    static constexpr WindowColours kTree{0x60, 0x60, 0x0E, 0x6F};
    Machine machine;
    Shell shell{machine, 0x9000};
};

TEST_F(WindowScopeTest, SetsTheWindowColoursAndRestoresThemOnClose) {
    {
        WindowScope window(shell, kTree, ListRedraw::None);
        shell.draw.windowRect = ScreenRect{{0, 10}, {20, 70}};
        EXPECT_EQ(shell.video.attrWindow, 0x60);
        EXPECT_EQ(shell.video.attrNormal, 0x60);
        EXPECT_EQ(shell.video.attrHighlight, 0x0E);
        EXPECT_EQ(shell.draw.attrTitle, 0x6F);
        EXPECT_EQ(shell.video.attrCurrent, 0x60);
        window.Close();
        ExpectRestored();
        shell.video.attrNormal = 0x42;  // a later change is not undone by the destructor
    }
    EXPECT_EQ(shell.video.attrNormal, 0x42);
}

TEST_F(WindowScopeTest, AProgramEndUnwindingRestoresWithoutDrawing) {
    const uint64_t cellsBefore = shell.draw.cellsWritten;
    auto leaveByEnd = [&] {
        WindowScope window(shell, kTree, ListRedraw::KeepCursor);
        shell.draw.windowRect = ScreenRect{{0, 10}, {20, 70}};
        throw std::runtime_error("program ended");
    };
    EXPECT_THROW(leaveByEnd(), std::runtime_error);
    ExpectRestored();
    EXPECT_EQ(shell.draw.cellsWritten, cellsBefore);
}

TEST_F(WindowScopeTest, TheMonochromeSchemeStays) {
    shell.video.monoMode = kFlagSet;
    WindowScope window(shell, kTree, ListRedraw::None);
    EXPECT_EQ(shell.video.attrWindow, 0x1F);
    EXPECT_EQ(shell.draw.attrTitle, 0x1E);
}

TEST_F(WindowScopeTest, AWindowAlikeOnEitherAdapterReplacesTheMonochromeSchemeAndPutsItBack) {
    shell.video.monoMode = kFlagSet;
    {
        WindowScope window(shell, kTree, ListRedraw::None, OnMonochrome::UseColours);
        EXPECT_EQ(shell.video.attrWindow, 0x60);
        EXPECT_EQ(shell.video.attrHighlight, 0x0E);
        EXPECT_EQ(shell.video.attrCurrent, 0x60);
    }
    ExpectRestored();
}

}  // namespace
}  // namespace kestrelon
