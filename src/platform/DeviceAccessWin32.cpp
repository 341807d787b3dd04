#include "platform/DeviceAccess.h"

namespace platform {

// Windows refuses a held port as access denied, which the device reports as busy; a refusal
// that still comes here has no group to name.
std::string AccessDeniedText(const std::string& path) { return "没有打开 " + path + " 的权限。"; }

}  // namespace platform
