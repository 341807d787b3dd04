#include "platform/MessagePump.h"

#include <chrono>
#include <thread>

namespace {
platform::MessagePump& InstalledPump()
{
    static platform::MessagePump pump;
    return pump;
}
}  // namespace

namespace platform {
void InstallMessagePump(MessagePump pump) { InstalledPump() = std::move(pump); }
}  // namespace platform

void PumpMessages(unsigned milliseconds)
{
    if (auto& pump = InstalledPump()) {
        pump(milliseconds);
        return;
    }
    // At least a millisecond more than asked, as the event-driven wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds + 1));
}
