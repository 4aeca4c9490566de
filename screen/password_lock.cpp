// The password lock. Both entries are templates of eight "-" with the typed characters in
// place, shown masked; the lock ends only when all eight bytes of the entry equal those of
// the password. Esc on the lock screen ends an entry like Enter and is compared like it, and
// every other key is either a password character or refused by the editor, so nothing else
// leaves the lock. The password and the entry are wiped once the lock is over, with the key
// words they were typed as in the BIOS key buffer.
#include "screen/password_lock.h"

#include <array>
#include <span>

#include "data/template_tables.h"
#include "platform/bios/bios_data_area.h"
#include "screen/batch_draw.h"
#include "screen/draw_primitives.h"
#include "screen/prompts.h"
#include "screen/screen_context.h"
#include "screen/template_editor.h"
#include "screen/tones.h"
#include "screen/window_scope.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

using PasswordBuffer = std::array<char, 9>;  // eight characters and the terminator

constexpr ScreenPos kPromptLabel{22, 4};
constexpr ScreenPos kPromptField{22, 14};
constexpr ScreenPos kLockLabel{12, 30};
constexpr ScreenPos kLockField{12, 40};
constexpr std::string_view kPasswordLabel = "PASSWORD: ";
constexpr char kPlaceholder = '-';

constexpr uint8_t kLockBright = 0x0F;   // colour: clear, bars and dots
constexpr uint8_t kLockBoxAttr = 0x07;  // colour: the box
constexpr ScreenRect kLockBoxRect{{10, 26}, {14, 53}};
constexpr std::array<uint8_t, 5> kBarRows = {2, 7, 12, 17, 22};
constexpr uint8_t kBarCharacter = 0xDF;  // upper half block
constexpr uint8_t kDotCharacter = 0x08;
constexpr uint16_t kFirstDotCell = 2;
constexpr uint16_t kDotStep = 5;

// Zeroes a buffer in a way the compiler keeps.
void Wipe(std::span<char> buffer) {
    volatile char* bytes = buffer.data();
    for (size_t i = 0; i < buffer.size(); ++i) {
        bytes[i] = 0;
    }
}

class WipedOnExit {
  public:
    explicit WipedOnExit(std::span<char> buffer) : buffer_(buffer) {}
    WipedOnExit(const WipedOnExit&) = delete;
    WipedOnExit& operator=(const WipedOnExit&) = delete;
    ~WipedOnExit() { Wipe(buffer_); }

  private:
    std::span<char> buffer_;
};

void FillWithPlaceholders(PasswordBuffer& buffer) {
    buffer.fill(kPlaceholder);
    buffer.back() = '\0';
}

// The slots of the BIOS key ring that hold no waiting key still hold the words typed into
// them; they are cleared so that the password's keys stay nowhere.
void WipeFreeKeySlots(ScreenContext& shell) {
    Memory& memory = shell.machine.memory;
    const uint16_t head = ReadBios16(memory, BiosField::KeyBufferHead);
    const uint16_t first = static_cast<uint16_t>(BiosField::KeyBuffer);
    const uint16_t end = static_cast<uint16_t>(BiosField::KeyBufferEnd);
    uint16_t slot = ReadBios16(memory, BiosField::KeyBufferTail);
    if (slot < first || slot >= end || head < first || head >= end) {
        return;  // a ring the BIOS did not set up
    }
    do {
        memory.Write16(FarPtr{kBiosDataSegment, slot}, 0);
        slot = static_cast<uint16_t>(slot + 2 >= end ? first : slot + 2);
    } while (slot != head);
}

Key EditPassword(ScreenContext& shell, ScreenPos field, PasswordBuffer& buffer) {
    FillWithPlaceholders(buffer);
    return EditTemplatePrintable(shell, field, kPlaceholder, kPasswordTemplate, buffer, {}, {},
                                 TemplateEcho::Masked);
}

bool SameEntry(const PasswordBuffer& entry, const PasswordBuffer& password) {
    // All eight places, without an early exit.
    uint8_t difference = 0;
    for (size_t i = 0; i < kPasswordTemplate.size(); ++i) {
        difference |= static_cast<uint8_t>(entry[i] ^ password[i]);
    }
    return difference == 0;
}

}  // namespace

void DrawLockScreen(ScreenContext& shell) {
    VideoState& video = shell.video;
    const bool mono = video.IsMono();
    ClearScreen(shell);
    if (!mono) {
        video.attrWindow = kLockBright;
    }
    const BatchDraw batch(shell);
    for (uint8_t row : kBarRows) {
        for (uint8_t column = 0; column < kScreenColumns; ++column) {
            WriteCell(shell, CellAddress(shell, ScreenPos{row, column}), kBarCharacter,
                      video.attrWindow);
        }
    }
    const uint8_t dotAttr = mono ? video.attrNormal : video.attrWindow;
    for (uint16_t cell = kFirstDotCell; cell < kScreenCells; cell += kDotStep) {
        WriteCell(shell, static_cast<uint16_t>(cell * 2), kDotCharacter, dotAttr);
    }
    shell.draw.windowRect = kLockBoxRect;
    if (!mono) {
        video.attrWindow = kLockBoxAttr;
    }
    video.attrCurrent = video.attrWindow;
    FillRect(shell, kLockBoxRect.topLeft, kLockBoxRect.bottomRight, video.attrWindow);
    DrawFrame(shell, "", "");
}

void PasswordLock(ScreenContext& shell) {
    VideoState& video = shell.video;
    const bool mono = video.IsMono();
    PasswordBuffer lockPassword{};
    PasswordBuffer unlockEntry{};
    WipedOnExit passwordWiped(lockPassword);
    WipedOnExit entryWiped(unlockEntry);

    ClearLineTail(shell, kPromptLabel);
    video.attrCurrent = LabelAttribute(shell);
    PutString(shell, kPromptLabel, kPasswordLabel);
    if (HasScan(EditPassword(shell, kPromptField, lockPassword), KeyScan::Esc)) {
        WipeFreeKeySlots(shell);
        DrawCommandBar(shell);
        return;
    }

    {
        // The list comes back with its cursor on the first cell of the page.
        WindowScope lock(shell, WindowColours{kLockBright, kLockBright, kLockBright, std::nullopt},
                         ListRedraw::FirstEntry);
        DrawLockScreen(shell);
        if (!mono) {
            video.attrCurrent = kLockBoxAttr;
            video.attrWindow = kLockBoxAttr;
        }
        for (;;) {
            video.attrCurrent = video.attrWindow;
            PutString(shell, kLockLabel, kPasswordLabel);
            EditPassword(shell, kLockField, unlockEntry);
            if (SameEntry(unlockEntry, lockPassword)) {
                break;
            }
            LongTone(shell);
        }
        Wipe(lockPassword);
        Wipe(unlockEntry);
        WipeFreeKeySlots(shell);
    }
    DrawCommandBar(shell);
}

}  // namespace kestrelon
