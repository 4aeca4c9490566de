/*
 * Runs the template editor in its digit, table, printable and masked forms, with one parameterised
 * test and a table of cases. Each case copies a template into a buffer, queues keys and lets the
 * chosen editor work on both buffer and screen until Enter or Esc. The test then compares the
 * buffer, the displayed cells, the ending key, the number of tones and the final cursor position,
 * so an edit that reaches only one of these is noticed.
 */
#include "screen/template_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/shell_test_pc.h"

namespace kestrelon {
namespace {

using shell_testing::ShellPc;
using shell_testing::TypeKeys;

enum class Variant { Digits, Table, Printable, Password };

struct TemplateCase {
    const char* name;
    Variant variant;
    std::string templateText;
    std::string keys;
    std::string buffer;  // afterwards
    std::string shown;
    uint16_t endKey;
    size_t tones;
    // An absolute screen column. In 00/00/00 the digits sit on 10, 11, 13, 14, 16 and 17, so after
    // 0309 the cursor waits on 16.
    uint8_t cursorColumn;  // where the hardware cursor stood last, from column 10
};

class TemplateEditor : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(TemplateEditor, EditsTheTemplatesPositions) {
    const TemplateCase& c = GetParam();
    ShellPc pc;
    Shell& shell = *pc.shell;
    std::array<char, 16> buffer{};
    // The buffer is zero-filled and the copy adds no terminator, so a template may have at most 15
    // characters if the buffer is to be read as a string below.
    std::copy(c.templateText.begin(), c.templateText.end(), buffer.begin());
    TypeKeys(pc, c.keys);
    shell.video.attrCurrent = 0x70;
    const ScreenPos at{3, 10};
    Key key;
    switch (c.variant) {
        case Variant::Digits:
            // The character passed here marks the editable positions: '0' opens the digits and
            // leaves the slashes fixed. A template without that character, such as --/--, has
            // nothing to edit.
            key = EditTemplateDigits(shell, at, '0', c.templateText, buffer, {}, {});
            break;
        case Variant::Table:
            key = EditTemplateTable(shell, at, kTimeTemplateTable, c.templateText, buffer, {}, {});
            break;
        case Variant::Printable:
            key = EditTemplatePrintable(shell, at, '-', c.templateText, buffer, {}, {});
            break;
        case Variant::Password:
            // Masking affects the screen but not the buffer: secret is stored as typed and shown
            // as six asterisks.
            key = EditTemplatePrintable(shell, at, '-', c.templateText, buffer, {}, {},
                                        TemplateEcho::Masked);
            break;
    }
    EXPECT_EQ(std::string(buffer.data()), c.buffer);
    EXPECT_EQ(pc.Page().Text(3, 10, 10 + static_cast<int>(c.templateText.size()) - 1), c.shown);
    EXPECT_EQ(key.word, c.endKey);
    // The ending key is both returned and left in the shell, and the two must agree.
    EXPECT_EQ(shell.keys.templateKey.word, c.endKey);
    EXPECT_EQ(pc.pc.Sound().Tones().size(), c.tones);
    EXPECT_EQ(ReadCursorPos(shell), (ScreenPos{3, c.cursorColumn}));
}

// BIOS key words with the scan code in the high byte and the character in the low byte: 0x1C with
// carriage return 0x0D, and 0x01 with escape 0x1B.
constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kEsc = 0x011B;

// Once the last position is filled the cursor stays there and further digits replace it: 03098412
// puts 8 on column 16, then 4, 1 and 2 in turn on 17, giving 03/09/82. Backspace after 12 resets
// the waiting position and the one before it, so 12 becomes 10 with the cursor on 11. In the time
// template the final m is fixed, so typing it sounds a tone.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateEditor,
    ::testing::Values(
        TemplateCase{"DateStartsOnTheFirstDigitAndSkipsTheSlashes", Variant::Digits, "00/00/00",
                     "0309<Enter>", "03/09/00", "03/09/00", kEnter, 0, 16},
        TemplateCase{"DateStaysOnTheLastPositionOnceFilled", Variant::Digits, "00/00/00",
                     "03098412<Enter>", "03/09/82", "03/09/82", kEnter, 0, 17},
        TemplateCase{"LetterInADigitFieldSoundsTheTone", Variant::Digits, "00/00/00", "1x<Enter>",
                     "10/00/00", "10/00/00", kEnter, 1, 11},
        TemplateCase{"StepBackErasesTheCurrentAndThePreviousEntry", Variant::Digits, "00/00/00",
                     "12<BS><Enter>", "10/00/00", "10/00/00", kEnter, 0, 11},
        TemplateCase{"LeftAndRightOnlyMove", Variant::Digits, "00/00/00", "<Right><Right>5<Enter>",
                     "00/50/00", "00/50/00", kEnter, 0, 14},
        TemplateCase{"BackAtTheFirstPositionStays", Variant::Digits, "00/00/00", "<Left>7<Enter>",
                     "70/00/00", "70/00/00", kEnter, 0, 11},
        TemplateCase{"TimeMeridianTakesOnlyAOrP", Variant::Table, "00:00-m", "0705xp<Enter>",
                     "07:05pm", "07:05pm", kEnter, 1, 15},
        TemplateCase{"TimeMIsFixedAndDigitsRefuseLetters", Variant::Table, "00:00-m",
                     "a0705Am<Enter>", "07:05Am", "07:05Am", kEnter, 2, 15},
        TemplateCase{"EscEndsAndIsReported", Variant::Digits, "00/00/00", "12<Esc>", "12/00/00",
                     "12/00/00", kEsc, 0, 13},
        TemplateCase{"PrintableTakesSpaces", Variant::Printable, "--------", "a b<Enter>",
                     "a b-----", "a b-----", kEnter, 0, 13},
        TemplateCase{"PasswordShowsTheMask", Variant::Password, "--------", "secret<Enter>",
                     "secret--", "******--", kEnter, 0, 16},
        // No editable position: only Enter and Esc count; the cursor stays on the first cell.
        TemplateCase{"TemplateWithoutPlaceholderTakesNothing", Variant::Digits, "--/--",
                     "12<Enter>", "--/--", "--/--", kEnter, 2, 10}),
    [](const ::testing::TestParamInfo<TemplateCase>& param) {
        // The name becomes part of the test's name, so it has to be unique and made of letters,
        // digits or underscores.
        return std::string(param.param.name);
    });

}  // namespace
}  // namespace kestrelon
