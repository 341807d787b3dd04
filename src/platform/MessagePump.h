// The wait that keeps the user interface alive during a camera transaction.
// The GUI installs a pump that runs its event loop; without one the wait just sleeps.
#pragma once

#include <functional>

namespace platform {

using MessagePump = std::function<void(unsigned milliseconds)>;

// Installs the pump used by PumpMessages; an empty function restores the sleeping default.
void InstallMessagePump(MessagePump pump);

}  // namespace platform

// Dispatches user-interface events for at least `milliseconds` + 1 ms.
void PumpMessages(unsigned milliseconds);
