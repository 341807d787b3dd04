// The GUI's message pump for PumpMessages: waits in a nested event loop, so the window,
// its timers and the calls queued from the port's worker thread keep running meanwhile.
#pragma once

namespace toolkit {

// Runs the Qt event loop for at least `milliseconds` + 1 ms.
void WaitWithEvents(unsigned milliseconds);

// Makes PumpMessages use WaitWithEvents; platform::InstallMessagePump({}) undoes it.
void InstallQtMessagePump();

}  // namespace toolkit
