// Millisecond clocks for waits and time-outs.
// TickCount wraps like the Windows tick counter; callers compare unsigned differences.
#pragma once

#include <cstdint>

namespace platform {

uint32_t TickCount();
uint64_t MonotonicMs();

}  // namespace platform
