#include "platform/MessagePump.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "platform/Tick.h"

namespace {
platform::MessagePump& InstalledPump()
{
    static platform::MessagePump pump;
    return pump;
}

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The slice a stoppable wait looks at the request in: the camera's own poll interval.
constexpr unsigned kStopSliceMs = 10;
}  // namespace

namespace platform {
void InstallMessagePump(MessagePump pump) { InstalledPump() = std::move(pump); }

void RequestStop() { g_stopRequested.store(true); }
void ClearStopRequest() { g_stopRequested.store(false); }
bool StopRequested() { return g_stopRequested.load(); }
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

void PumpMessagesUnlessStopped(unsigned milliseconds)
{
    const uint64_t end = platform::MonotonicMs() + milliseconds;
    for (uint64_t now = platform::MonotonicMs(); now < end && !platform::StopRequested(); now = platform::MonotonicMs())
        PumpMessages(static_cast<unsigned>(std::min<uint64_t>(end - now, kStopSliceMs)));
}
