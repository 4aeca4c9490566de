// The scan code sequence of a keystroke.
#include "host/pc_keystroke.h"

namespace kestrelon {

std::vector<uint8_t> PcKeystroke::ScanCodes() const {
    std::vector<uint8_t> held;
    if (modifiers.ctrl) {
        held.push_back(static_cast<uint8_t>(KeyScan::Ctrl));
    }
    if (modifiers.shift) {
        held.push_back(static_cast<uint8_t>(KeyScan::LeftShift));
    }
    if (modifiers.alt) {
        held.push_back(static_cast<uint8_t>(KeyScan::Alt));
    }
    std::vector<uint8_t> codes = held;
    codes.push_back(static_cast<uint8_t>(key));
    codes.push_back(static_cast<uint8_t>(static_cast<uint8_t>(key) | kScanBreakBit));
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        codes.push_back(static_cast<uint8_t>(*it | kScanBreakBit));
    }
    return codes;
}

}  // namespace kestrelon
