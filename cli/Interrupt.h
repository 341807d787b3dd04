// SIGINT and SIGTERM (Ctrl+C on Windows) as a flag a long command polls: the monitor ends and
// prints its result, a calibration or a download stops at its next step and ends with exit 1.
#pragma once

#include "platform/Interrupt.h"

namespace cli {

// Catches the interrupt for the object's lifetime and puts the former handlers back after.
using CInterruptCatcher = platform::InterruptCatcher;

// Says on stderr that a signal ended `command` before its end.
void ReportStopped(const char* command);

}  // namespace cli
