// The DOS device header chain and the names that open devices instead of files.
#include "platform/dos/dos_devices.h"

#include <algorithm>
#include <array>

#include "platform/dos/dos_layout.h"

namespace kestrelon {

namespace {

struct DeviceRow {
    DosDevice device;
    std::string_view name;  // as it stands in the header, before padding
    uint16_t attribute;
    DeviceBehaviour behaviour;
};

constexpr uint16_t kOutputUntilBusy = 0x2000;

// Chain order as DOS links them: NUL heads the chain, the block device comes last.
constexpr std::array<DeviceRow, 12> kDevices = {{
    {DosDevice::Null, "NUL", kCharacterDevice | 0x0004, DeviceBehaviour::Empty},
    {DosDevice::Console, "CON", kCharacterDevice | 0x0013,  // standard input and output
     DeviceBehaviour::Console},
    {DosDevice::Aux, "AUX", kCharacterDevice, DeviceBehaviour::Empty},
    {DosDevice::Printer, "PRN", kCharacterDevice | kOutputUntilBusy, DeviceBehaviour::Printer},
    {DosDevice::Com1, "COM1", kCharacterDevice, DeviceBehaviour::NotReady},
    {DosDevice::Lpt1, "LPT1", kCharacterDevice | kOutputUntilBusy, DeviceBehaviour::Printer},
    {DosDevice::Lpt2, "LPT2", kCharacterDevice | kOutputUntilBusy, DeviceBehaviour::Printer},
    {DosDevice::Lpt3, "LPT3", kCharacterDevice | kOutputUntilBusy, DeviceBehaviour::Printer},
    {DosDevice::Com2, "COM2", kCharacterDevice, DeviceBehaviour::NotReady},
    {DosDevice::Com3, "COM3", kCharacterDevice, DeviceBehaviour::NotReady},
    {DosDevice::Com4, "COM4", kCharacterDevice, DeviceBehaviour::NotReady},
    {DosDevice::Disk, "", 0x0800, DeviceBehaviour::Empty},  // block device, removable media
}};

size_t IndexOf(DosDevice device) {
    for (size_t i = 0; i < kDevices.size(); ++i) {
        if (kDevices[i].device == device) {
            return i;
        }
    }
    return 0;
}

FarPtr HeaderAt(size_t index) {
    return FarPtr{dos::kDataSegment, static_cast<uint16_t>(index * kDeviceHeaderSize)};
}

FarPtr FieldOf(FarPtr header, DeviceHeaderField field) {
    return header + static_cast<uint16_t>(field);
}

}  // namespace

void WriteDeviceHeaders(Memory& memory) {
    for (size_t i = 0; i < kDevices.size(); ++i) {
        FarPtr header = HeaderAt(i);
        FarPtr next = i + 1 < kDevices.size() ? HeaderAt(i + 1) : FarPtr{0xFFFF, 0xFFFF};
        memory.WriteFarPtr(FieldOf(header, DeviceHeaderField::Next), next);
        memory.Write16(FieldOf(header, DeviceHeaderField::Attribute), kDevices[i].attribute);
        memory.Write16(FieldOf(header, DeviceHeaderField::Strategy), 0);
        memory.Write16(FieldOf(header, DeviceHeaderField::Interrupt), 0);
        std::array<uint8_t, 8> name{};
        if (kDevices[i].device == DosDevice::Disk) {
            name[0] = 26;  // units: every drive letter
        } else {
            name.fill(' ');
            for (size_t c = 0; c < kDevices[i].name.size(); ++c) {
                name[c] = static_cast<uint8_t>(kDevices[i].name[c]);
            }
        }
        memory.WriteBlock(FieldOf(header, DeviceHeaderField::Name), name);
    }
}

FarPtr DeviceHeaderOf(DosDevice device) {
    return HeaderAt(IndexOf(device));
}

constexpr size_t kLongestDeviceName = [] {
    size_t longest = 0;
    for (const DeviceRow& row : kDevices) {
        longest = std::max(longest, row.name.size());
    }
    return longest;
}();

std::optional<DosDevice> DeviceNamed(std::string_view fileName) {
    // DOS ignores an extension after a device name, and a trailing colon. A name whose part
    // before them is longer than every device's is no device's (most names: looked at no
    // further).
    size_t end = 0;
    while (end < fileName.size() && end <= kLongestDeviceName && fileName[end] != '.' &&
           fileName[end] != ':') {
        ++end;
    }
    if (end > kLongestDeviceName) {
        return std::nullopt;
    }
    const std::string_view base = fileName.substr(0, end);
    for (const DeviceRow& row : kDevices) {
        if (row.name.empty() || row.name.size() != base.size()) {
            continue;
        }
        bool same = true;
        for (size_t i = 0; i < base.size(); ++i) {
            const char c = base[i];
            if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != row.name[i]) {
                same = false;
                break;
            }
        }
        if (same) {
            return row.device;
        }
    }
    return std::nullopt;
}

DeviceBehaviour BehaviourOf(DosDevice device) {
    return kDevices[IndexOf(device)].behaviour;
}

uint16_t DeviceInformationOf(DosDevice device) {
    constexpr uint16_t kHeaderBits = 0x001F;
    return static_cast<uint16_t>(kDeviceInformationIsDevice |
                                 (kDevices[IndexOf(device)].attribute & kHeaderBits));
}

std::optional<uint16_t> PrinterPortOf(DosDevice device) {
    switch (device) {
        case DosDevice::Printer:
        case DosDevice::Lpt1:
            return 0;
        case DosDevice::Lpt2:
            return 1;
        case DosDevice::Lpt3:
            return 2;
        default:
            return std::nullopt;
    }
}

}  // namespace kestrelon
