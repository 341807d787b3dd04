// The wait that keeps the user interface alive during a camera transaction, and the stop
// request that ends such waits: a "停止", a closing console or an interrupt.
// The GUI installs a pump that runs its event loop; without one the wait just sleeps.
#pragma once

#include <functional>

namespace platform {

using MessagePump = std::function<void(unsigned milliseconds)>;

// Installs the pump used by PumpMessages; an empty function restores the sleeping default.
void InstallMessagePump(MessagePump pump);

// Asks the work in progress to end: the camera's waits end on it as on a lost line.
// Safe in a signal handler.
void RequestStop();
// Until the next request; the work that may be stopped clears it as it begins and ends.
void ClearStopRequest();
bool StopRequested();

}  // namespace platform

// Dispatches user-interface events for at least `milliseconds` + 1 ms.
void PumpMessages(unsigned milliseconds);
// The same, ended early by a stop request (also one standing when it is called).
void PumpMessagesUnlessStopped(unsigned milliseconds);
