// termios2 lives in <asm/termbits.h>, which clashes with <termios.h>: keep it alone here.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

#include "platform/SerialTermios2.h"

namespace platform {

int ComposeLineSettings(termios2& t, const LineSettings& s)
{
    static constexpr uint32_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (s.dataBits < 5 || s.dataBits > 8 || s.baudRate == 0)
        return EINVAL;

    // Raw: no line editing, no translation, no signals; the receiver on, modem lines ignored.
    // The XON/XOFF bits belong to the flow-control code below.
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | INPCK);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag |= CREAD | CLOCAL;

    t.c_cflag = (t.c_cflag & ~CSIZE) | kSizes[s.dataBits - 5];

    t.c_cflag = (t.c_cflag & ~CBAUD) | BOTHER;
    t.c_cflag &= ~(CIBAUD);
    t.c_ispeed = s.baudRate;
    t.c_ospeed = s.baudRate;

    constexpr uint32_t kParityBits = PARENB | PARODD | CMSPAR;
    switch (s.parity) {
    case ParityEven: t.c_cflag = (t.c_cflag & ~kParityBits) | PARENB; break;
    case ParityMark: t.c_cflag = (t.c_cflag & ~kParityBits) | PARENB | PARODD | CMSPAR; break;
    case ParityNone: t.c_cflag &= ~kParityBits; break;
    case ParityOdd: t.c_cflag = (t.c_cflag & ~kParityBits) | PARENB | PARODD; break;
    case ParitySpace: t.c_cflag = (t.c_cflag & ~kParityBits) | PARENB | CMSPAR; break;
    default: break;
    }

    // A UART sends 1.5 stop bits for CSTOPB with 5 data bits, 2 otherwise.
    switch (s.stopBits) {
    case StopBitsOne: t.c_cflag &= ~CSTOPB; break;
    case StopBitsOneAndHalf:
    case StopBitsTwo: t.c_cflag |= CSTOPB; break;
    default: break;
    }

    // Linux has RTS/CTS and XON/XOFF handshakes only. The DTR and DSR handshakes have no
    // equivalent and leave the driver's RTS/CTS as it was; like every code but XON/XOFF they
    // turn XON/XOFF off.
    switch (s.flowControl) {
    case FlowNone:
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF);
        break;
    case FlowCtsRts:
        t.c_cflag |= CRTSCTS;
        t.c_iflag &= ~(IXON | IXOFF);
        break;
    case FlowCtsDtr:
    case FlowDsrRts:
    case FlowDsrDtr: t.c_iflag &= ~(IXON | IXOFF); break;
    case FlowXonXoff:
        t.c_cflag &= ~CRTSCTS;
        t.c_iflag |= IXON | IXOFF;
        t.c_cc[VSTART] = 0x11;
        t.c_cc[VSTOP] = 0x13;
        break;
    default: break;
    }
    return 0;
}

int ConfigureTermios2(int fd, const LineSettings& settings)
{
    termios2 k{};
    if (::ioctl(fd, TCGETS2, &k) != 0)
        return errno;
    if (const int err = ComposeLineSettings(k, settings))
        return err;
    k.c_cc[VMIN] = 1;
    k.c_cc[VTIME] = 0;
    return ::ioctl(fd, TCSETS2, &k) == 0 ? 0 : errno;
}

}  // namespace platform
