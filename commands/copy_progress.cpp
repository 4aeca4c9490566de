// The copy's progress on the message line. The machine's clock moves on only when the host has
// a look (a wait), so every few blocks, and after each piece the kernel copies, the copy lets
// the host bring it up to date without waiting; a few times a second it shows the figures and
// lets the keys typed meanwhile in.
#include "commands/copy_progress.h"

#include <optional>

#include "commands/command_context.h"
#include "platform/services/shell_data.h"
#include "screen/keyboard_input.h"
#include "screen/windows.h"

namespace kestrelon {
namespace {

constexpr Nanoseconds kShowInterval = std::chrono::milliseconds(250);
constexpr Nanoseconds kKeyLook = std::chrono::milliseconds(1);
constexpr uint32_t kStepsPerSync = 8;
// A step of the copy: a block of the buffer, or a piece the kernel copies, which lets the host
// catch up at once.
constexpr uint64_t kBytesPerSync = uint64_t{kStepsPerSync} * shell_data::kCopyBufferBytes;
constexpr size_t kMessageWidth = 76;
constexpr std::string_view kStopHint = " - Esc stops";

std::string WithThousands(uint64_t value) {
    std::string digits = std::to_string(value);
    for (size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// Lets the host catch up: the clock brought to now and the frame shown; with a look, the keys
// that arrived are fed in as well.
void LetHostCatchUp(Machine& machine, Nanoseconds look) {
    machine.WakeAt(machine.Now() + look);
    machine.Idle();
}

}  // namespace

std::string CopyProgressText(uint16_t fileNumber, uint16_t fileCount, uint64_t done,
                             uint64_t size) {
    std::string text = "Copying ";
    if (fileCount > 1) {
        text += "file " + std::to_string(fileNumber) + " of " + std::to_string(fileCount);
        if (size > shell_data::kCopyBufferBytes) {
            text += ": ";
        }
    }
    if (size > shell_data::kCopyBufferBytes) {
        text += WithThousands(done) + " of " + WithThousands(size) + " bytes";
    }
    if (text.size() + kStopHint.size() <= kMessageWidth) {
        text += kStopHint;
    }
    return text.substr(0, kMessageWidth);
}

CopyProgress::CopyProgress(CommandContext& shell, uint16_t fileCount)
    : shell_(shell),
      fileCount_(fileCount),
      started_(shell.machine.Now()),
      lastShown_(shell.machine.Now()) {}

void CopyProgress::StartFile(uint16_t fileNumber, uint64_t size) {
    fileNumber_ = fileNumber;
    size_ = size;
    done_ = 0;
    syncedAt_ = 0;
    if (fileCount_ > 1) {
        Advance(0);  // a copy of many small files counts them as it goes
    }
}

CopyGoesOn CopyProgress::Advance(uint64_t bytesDone) {
    done_ = bytesDone;
    Machine& machine = shell_.machine;
    if (++stepsSinceSync_ >= kStepsPerSync || bytesDone >= syncedAt_ + kBytesPerSync) {
        stepsSinceSync_ = 0;
        syncedAt_ = bytesDone;
        LetHostCatchUp(machine, Nanoseconds{0});
    }
    const Nanoseconds now = machine.Now();
    if (now - started_ < kShowInterval || now - lastShown_ < kShowInterval) {
        return CopyGoesOn::Yes;
    }
    lastShown_ = now;
    Show();
    LetHostCatchUp(machine, kKeyLook);
    return CheckKeys();
}

void CopyProgress::Show() {
    SetMessageText(shell_, CopyProgressText(fileNumber_, fileCount_, done_, size_));
    ShowMessageLine(shell_);
    shown_ = true;
}

// Keys typed during the copy are taken: Esc stops it, the others are dropped.
CopyGoesOn CopyProgress::CheckKeys() {
    CopyGoesOn goesOn = CopyGoesOn::Yes;
    while (std::optional<Key> key = PeekKey(shell_)) {
        GetKey(shell_);
        if (HasScan(*key, KeyScan::Esc)) {
            goesOn = CopyGoesOn::Stop;
        }
    }
    return goesOn;
}

}  // namespace kestrelon
