#include "platform/Display.h"

#include <cstdlib>
#include <string>

namespace platform {
namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

bool HasDisplay()
{
    const bool x11 = !Env("DISPLAY").empty();
    const bool wayland = !Env("WAYLAND_DISPLAY").empty();
    const std::string platform = Env("QT_QPA_PLATFORM");
    if (platform.starts_with("xcb"))
        return x11;
    if (platform.starts_with("wayland"))
        return wayland;
    return x11 || wayland || !platform.empty();
}

}  // namespace platform
