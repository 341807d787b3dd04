// The line settings as DCB fields, apart from the device so that the rules are testable
// without a port. Windows only.
#pragma once

#include <windows.h>

#include "platform/LineSettings.h"

namespace platform {

// Writes the baud rate, byte size, parity, stop bits and flow control into a DCB read from
// the driver and leaves every other field as the driver reported it. Codes outside their
// tables leave the driver's value. Returns 0 or ERROR_INVALID_PARAMETER (baud rate 0).
int ComposeLineSettings(DCB& dcb, const LineSettings& settings);

}  // namespace platform
