// How far a long copy is, on the message line: the file of the total and its bytes done,
// brought up to date a few times a second by the machine's clock, and Esc to stop it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine_clock.h"

namespace kestrelon {

struct CommandContext;

enum class CopyGoesOn : uint8_t { Yes, Stop };

class CopyProgress {
  public:
    CopyProgress(CommandContext& shell, uint16_t fileCount);

    void StartFile(uint16_t fileNumber, uint64_t size);  // fileNumber from 1
    // After each block or piece of the transfer: Stop once Esc has been pressed.
    CopyGoesOn Advance(uint64_t bytesDone);
    // Whether the message line shows the progress (the caller then shows the status again).
    bool Shown() const { return shown_; }

  private:
    void Show();
    CopyGoesOn CheckKeys();

    CommandContext& shell_;
    uint16_t fileCount_;
    uint16_t fileNumber_ = 0;
    uint64_t size_ = 0;
    uint64_t done_ = 0;
    uint32_t stepsSinceSync_ = 0;
    uint64_t syncedAt_ = 0;  // the bytes done when the host last caught up
    Nanoseconds started_;
    Nanoseconds lastShown_;
    bool shown_ = false;
};

// "Copying file 3 of 20: 1,048,576 of 9,437,184 bytes - Esc stops", the parts that apply: the
// file count only for several files, the bytes only for a file that takes several blocks.
std::string CopyProgressText(uint16_t fileNumber, uint16_t fileCount, uint64_t done, uint64_t size);

}  // namespace kestrelon
