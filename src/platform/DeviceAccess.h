// What to tell a user who may not open a serial device: the device, the group that owns it
// and the command that adds the user to that group (on Debian usually "dialout").
#pragma once

#include <string>

namespace platform {

// For an open that failed with EACCES. `path` may be a link; the message names the device.
std::string AccessDeniedText(const std::string& path);

}  // namespace platform
