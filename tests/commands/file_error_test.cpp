#include "browser/file_error.h"

#include <gtest/gtest.h>

#include "resident/shell.h"
#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;
using shell_testing::TypeKeys;

TEST(FileErrorReport, CentresTheTextWithTheKeyPromptAndBlanksRow24AfterTheKey) {
    struct Case {
        uint16_t code;
        const char* line;
        int column;
    };
    const Case cases[] = {
        {0, "File not found - Press any key to return to menu", 16},
        {1, "Disk full - Press any key to return to menu", 18},
        {2, "Cannot create subdir - Press any key to return to menu", 13},
        {3, "File Creation Error - Press any key to return to menu", 13},
        {7, "File Creation Error - Press any key to return to menu", 13},
        {0x0101, "Disk full - Press any key to return to menu", 18},  // the low byte counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto length = static_cast<int>(std::string(c.line).size());
        {
            // The line as drawn while the key is awaited: the text from its column, blanks
            // on either side.
            ShellPc drawn;
            EXPECT_THROW(ReportFileError(*drawn.shell, static_cast<FileError>(c.code)),
                         shell_testing::OutOfKeys);
            EXPECT_EQ(drawn.Page().Text(24, c.column, c.column + length - 1), c.line);
            EXPECT_EQ(drawn.Page().Text(24, c.column - 1, c.column - 1), " ");
            EXPECT_EQ(drawn.Page().Text(24, c.column + length, c.column + length), " ");
        }
        ShellPc pc;
        Shell& shell = *pc.shell;
        TypeKeys(pc, "x");
        ReportFileError(shell, static_cast<FileError>(c.code));
        EXPECT_TRUE(pc.keyboard.Done()) << "waits for one key";
        EXPECT_EQ(std::string(shell.draw.messageText.data()), c.line);
        ASSERT_EQ(pc.pc.Sound().Tones().size(), 1u);
        EXPECT_GT(pc.pc.Sound().Tones()[0].lengthMs, 400) << "the long tone";
        EXPECT_EQ(pc.Page().Text(24, 1, 76), std::string(76, ' '));
        EXPECT_EQ(pc.Page().Attrs(24, 1, 76), std::string(76, 'b'));
    }
}

TEST(FileErrorReport, MessageLineShowsWhileTheKeyIsAwaited) {
    ShellPc pc;
    Shell& shell = *pc.shell;
    shell.video.attrWindow = 0x4F;  // the line takes the open window's colour
    // No key: the wait runs out of script with the message on the screen.
    EXPECT_THROW(ReportFileError(shell, FileError::fileNotFound), shell_testing::OutOfKeys);
    EXPECT_EQ(pc.Page().Text(24, 16, 63), "File not found - Press any key to return to menu");
    EXPECT_EQ(pc.Page().Attrs(24, 2, 77), std::string(76, 'r'));
}

TEST(FileErrorReport, MonochromeBlanksInNormal) {
    ShellPc pc(Adapter::Monochrome);
    TypeKeys(pc, "x");
    ReportFileError(*pc.shell, FileError::diskFull);
    EXPECT_EQ(pc.Page().Attrs(24, 1, 76), std::string(76, 'n'));
}

}  // namespace
}  // namespace kestrelon
