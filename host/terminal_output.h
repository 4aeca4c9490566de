// A buffered writer to the terminal: a frame is gathered and goes out in one write, and the
// child's output of the resident run queues in the same buffer, so that everything reaches the
// terminal in the order it was appended.
#pragma once

#include <string>
#include <string_view>

#include "host/system_calls.h"

namespace kestrelon {

class TerminalOutput {
  public:
    explicit TerminalOutput(int fd) : fd_(fd) {}

    void Append(std::string_view bytes) { buffer_ += bytes; }
    bool Empty() const { return buffer_.size() == sent_; }
    // Bytes gathered and not yet written.
    size_t Pending() const { return buffer_.size() - sent_; }
    int Fd() const { return fd_; }

    // Writes everything gathered: one write as a rule, more only if the terminal takes part
    // of it; interrupted writes are repeated and a full non-blocking descriptor is waited on.
    // The buffer is emptied either way; the errno of a terminal that is gone or refuses output.
    host::SysStatus Flush();

    // Writes what the terminal takes now, without waiting on a non-blocking descriptor; the
    // rest stays gathered. On a failure the buffer is emptied.
    host::SysStatus WriteAvailable();

  private:
    void Drop();

    int fd_;
    std::string buffer_;
    size_t sent_ = 0;  // the start of what is still to be written
};

// A descriptor of its own for the terminal the process writes to, opened again from the
// terminal's name and non-blocking: the resident run then never waits on a slow terminal while
// the child or the keyboard has something for it, and the descriptor shared with the shell
// that started the program keeps its flags (a crash cannot leave that shell's terminal
// non-blocking). Without a terminal name, or where it cannot be opened, it holds the shared
// descriptor, which is written blocking.
class OwnTerminalDescriptor {
  public:
    explicit OwnTerminalDescriptor(int sharedFd);
    OwnTerminalDescriptor(const OwnTerminalDescriptor&) = delete;
    OwnTerminalDescriptor& operator=(const OwnTerminalDescriptor&) = delete;

    int Fd() const { return own_.get() >= 0 ? own_.get() : shared_; }

  private:
    int shared_;
    host::UniqueFd own_;
};

}  // namespace kestrelon
