// A buffered writer to the terminal: a frame is gathered and goes out in one write.
#pragma once

#include <string>
#include <string_view>

namespace kestrelon {

enum class WriteStatus : uint8_t {
    Written,
    Failed,  // the terminal is gone or refuses output (errno kept in `error`)
};

struct WriteResult {
    WriteStatus status = WriteStatus::Written;
    int error = 0;
};

class TerminalOutput {
  public:
    explicit TerminalOutput(int fd) : fd_(fd) {}

    void Append(std::string_view bytes) { buffer_ += bytes; }
    bool Empty() const { return buffer_.empty(); }

    // Writes everything gathered: one write as a rule, more only if the terminal takes part
    // of it; interrupted writes are repeated and a full non-blocking descriptor is waited on.
    // The buffer is emptied either way.
    WriteResult Flush();

  private:
    int fd_;
    std::string buffer_;
};

}  // namespace kestrelon
