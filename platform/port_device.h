// A device on the I/O bus: the machine routes IN and OUT of its ports to it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/machine_clock.h"

namespace kestrelon {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t In(uint16_t port) = 0;
    virtual void Out(uint16_t port, uint8_t value) = 0;

    // For a port whose bits follow the machine clock alone (no read changes them): the first
    // time after `time` at which the bits of `mask` may read differently from a read at `time`.
    // Nothing: any read may answer differently. A polling loop passes over the reads between.
    virtual std::optional<Nanoseconds> SteadyUntil(uint16_t /*port*/, uint8_t /*mask*/,
                                                   Nanoseconds /*time*/) const {
        return std::nullopt;
    }
};

}  // namespace kestrelon
