// The one clock of the simulator: every timeout, motor run and delayed reply is measured on it.
// Monotonic, so a change of the wall clock never fires or stalls a reply.
#pragma once

#include <chrono>

namespace camsim {

using SimClock = std::chrono::steady_clock;
using TimePoint = SimClock::time_point;
using Millis = std::chrono::milliseconds;

}  // namespace camsim
