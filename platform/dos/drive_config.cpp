// The drive map of a PC built without one.
#include "platform/dos/drive_config.h"

#include "platform/dos/host_system_calls.h"

namespace kestrelon {

DriveConfig DriveConfig::HostDefault() {
    DriveConfig config;
    config.roots.emplace('C', std::string(1, '/'));
    config.workingDirectory = host::WorkingDirectory().value_or("/");
    return config;
}

}  // namespace kestrelon
