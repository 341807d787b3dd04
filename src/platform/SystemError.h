// System error codes as the platform reports them (errno on POSIX, GetLastError on Windows),
// the few conditions the serial layer tells apart, and the system's own text for a code.
#pragma once

#include <string>

namespace platform {

// Another program holds the device.
extern const int kErrorBusy;
// The path names something that is not a serial device.
extern const int kErrorNotSerial;
// This user may not open the device (on Windows a port's denied open means another holder).
extern const int kErrorAccessDenied;
// The line was hung up or the device removed.
extern const int kErrorGone;
// A non-blocking transfer found nothing to do (never a failure).
extern const int kErrorWouldBlock;

// False with an empty text when the system has no text for the code.
bool SystemErrorText(int code, std::string& text);

}  // namespace platform
