// The line settings as termios2 fields, apart from the device so that the rules are testable
// without a port. Linux only. termios2 comes from <asm/termbits.h>, which clashes with
// <termios.h>, so this header leaves it to the few files that use its fields.
#pragma once

#include "platform/LineSettings.h"

struct termios2;

namespace platform {

// Raw mode plus the line settings, applied to fields read from the driver. Codes outside
// their tables leave the driver's values. Returns 0 or EINVAL (data bits outside 5..8, baud 0).
int ComposeLineSettings(termios2& fields, const LineSettings& settings);

// Reads the tty's fields, composes the settings into them and sets them (VMIN 1, VTIME 0).
int ConfigureTermios2(int fd, const LineSettings& settings);

}  // namespace platform
