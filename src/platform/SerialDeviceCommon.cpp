#include <algorithm>

#include "platform/SerialDevice.h"
#include "platform/Tick.h"

namespace platform {

DrainResult SerialDevice::Drain(const WakeEvent& wake, uint64_t deadlineMs, int& error) const
{
    // Not tcdrain (nor FlushFileBuffers): it blocks for as long as flow control holds the
    // line, and nothing could cut it short. The queue is looked at every few milliseconds.
    constexpr uint64_t kLookMs = 5;
    for (;;) {
        size_t queued = 0;
        if ((error = OutputQueued(queued)) != 0)
            return DrainResult::Failed;
        if (queued == 0)
            return DrainResult::Sent;
        const uint64_t now = MonotonicMs();
        if (now >= deadlineMs)
            return DrainResult::TimedOut;
        const int woken = wake.Wait(static_cast<int>(std::min(deadlineMs - now, kLookMs)), error);
        if (woken > 0)
            return DrainResult::Woken;
        if (woken < 0)
            return DrainResult::Failed;
    }
}

}  // namespace platform
