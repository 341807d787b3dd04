/*
 * Asks the kernel for the port's termios2 with TCGETS2 and copies out two flag words and both
 * speeds, changing no setting.
 */
#include "support/TermiosFields.h"

#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <stdexcept>
#include <sys/ioctl.h>

#include "serial/SerialPort.h"

TermiosFields ReadTermiosFields(const CSerialPort& port)
{
    termios2 k{};
    if (::ioctl(static_cast<int>(port.NativeHandle()), TCGETS2, &k) != 0)
        throw std::runtime_error("TCGETS2 failed");
    return {.cflag = k.c_cflag, .lflag = k.c_lflag, .ispeed = k.c_ispeed, .ospeed = k.c_ospeed};
}
