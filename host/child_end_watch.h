// SIGCHLD as a descriptor the resident host can poll, blocked for as long as the watch lives
// (the pty child unblocks it for itself).
#pragma once

#include <signal.h>

#include "host/system_calls.h"

namespace kestrelon {

class ChildEndWatch {
  public:
    ChildEndWatch();
    ChildEndWatch(const ChildEndWatch&) = delete;
    ChildEndWatch& operator=(const ChildEndWatch&) = delete;
    ~ChildEndWatch();

    int Fd() const { return fd_.get(); }
    // Empties the descriptor.
    void Drain();

  private:
    host::UniqueFd fd_;
    sigset_t previous_{};
};

}  // namespace kestrelon
