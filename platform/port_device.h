// A device on the I/O bus: the machine routes IN and OUT of its ports to it.
#pragma once

#include <cstdint>

namespace kestrelon {

class PortDevice {
  public:
    virtual ~PortDevice() = default;
    virtual uint8_t In(uint16_t port) = 0;
    virtual void Out(uint16_t port, uint8_t value) = 0;
};

}  // namespace kestrelon
