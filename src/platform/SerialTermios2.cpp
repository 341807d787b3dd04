// termios2 lives in <asm/termbits.h>, which clashes with <termios.h>: keep it alone here.
#include <asm/ioctls.h>
#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

#include "platform/SerialDevice.h"

namespace platform {

const uint32_t kBaudMask = CBAUD;
const uint32_t kBaudOther = BOTHER;

int ComposeLineSettings(TermiosFields& t, const LineSettings& s)
{
    static constexpr uint32_t kSizes[] = {CS5, CS6, CS7, CS8};
    if (s.dataBits < 5 || s.dataBits > 8 || s.baudRate == 0)
        return EINVAL;

    // Raw: no line editing, no translation, no signals; the receiver on, modem lines ignored.
    // The XON/XOFF bits belong to the flow-control code below.
    t.iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXANY | INPCK);
    t.oflag &= ~OPOST;
    t.lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.cflag |= CREAD | CLOCAL;

    t.cflag = (t.cflag & ~CSIZE) | kSizes[s.dataBits - 5];

    t.cflag = (t.cflag & ~CBAUD) | BOTHER;
    t.cflag &= ~(CIBAUD);
    t.ispeed = s.baudRate;
    t.ospeed = s.baudRate;

    constexpr uint32_t kParityBits = PARENB | PARODD | CMSPAR;
    switch (s.parity) {
    case ParityEven: t.cflag = (t.cflag & ~kParityBits) | PARENB; break;
    case ParityMark: t.cflag = (t.cflag & ~kParityBits) | PARENB | PARODD | CMSPAR; break;
    case ParityNone: t.cflag &= ~kParityBits; break;
    case ParityOdd: t.cflag = (t.cflag & ~kParityBits) | PARENB | PARODD; break;
    case ParitySpace: t.cflag = (t.cflag & ~kParityBits) | PARENB | CMSPAR; break;
    default: break;
    }

    // A UART sends 1.5 stop bits for CSTOPB with 5 data bits, 2 otherwise.
    switch (s.stopBits) {
    case StopBitsOne: t.cflag &= ~CSTOPB; break;
    case StopBitsOneAndHalf:
    case StopBitsTwo: t.cflag |= CSTOPB; break;
    default: break;
    }

    // Linux has RTS/CTS and XON/XOFF handshakes only. The DTR and DSR handshakes have no
    // equivalent and leave the driver's RTS/CTS as it was; like every code but XON/XOFF they
    // turn XON/XOFF off.
    switch (s.flowControl) {
    case FlowNone:
        t.cflag &= ~CRTSCTS;
        t.iflag &= ~(IXON | IXOFF);
        break;
    case FlowCtsRts:
        t.cflag |= CRTSCTS;
        t.iflag &= ~(IXON | IXOFF);
        break;
    case FlowCtsDtr:
    case FlowDsrRts:
    case FlowDsrDtr:
        t.iflag &= ~(IXON | IXOFF);
        break;
    case FlowXonXoff:
        t.cflag &= ~CRTSCTS;
        t.iflag |= IXON | IXOFF;
        t.vstart = 0x11;
        t.vstop = 0x13;
        break;
    default: break;
    }
    return 0;
}

namespace {

void ToFields(const termios2& k, TermiosFields& f)
{
    f.iflag = k.c_iflag;
    f.oflag = k.c_oflag;
    f.cflag = k.c_cflag;
    f.lflag = k.c_lflag;
    f.vstart = k.c_cc[VSTART];
    f.vstop = k.c_cc[VSTOP];
    f.ispeed = k.c_ispeed;
    f.ospeed = k.c_ospeed;
}

}  // namespace

int SerialDevice::ReadFields(TermiosFields& fields) const
{
    termios2 k{};
    if (::ioctl(m_fd, TCGETS2, &k) != 0)
        return errno;
    ToFields(k, fields);
    return 0;
}

int SerialDevice::Configure(const LineSettings& settings)
{
    termios2 k{};
    if (::ioctl(m_fd, TCGETS2, &k) != 0)
        return errno;
    TermiosFields f;
    ToFields(k, f);
    if (const int err = ComposeLineSettings(f, settings))
        return err;
    k.c_iflag = f.iflag;
    k.c_oflag = f.oflag;
    k.c_cflag = f.cflag;
    k.c_lflag = f.lflag;
    k.c_cc[VSTART] = f.vstart;
    k.c_cc[VSTOP] = f.vstop;
    k.c_cc[VMIN] = 1;
    k.c_cc[VTIME] = 0;
    k.c_ispeed = f.ispeed;
    k.c_ospeed = f.ospeed;
    return ::ioctl(m_fd, TCSETS2, &k) == 0 ? 0 : errno;
}

}  // namespace platform
