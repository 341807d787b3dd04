// The serial device on a Linux tty: a flock and TIOCEXCL for the claim, poll() for readiness
// and an eventfd for the wake-up. The line settings are in SerialTermios2Linux.cpp.
#include "platform/SerialDevice.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/SerialTermios2.h"

namespace platform {

struct SerialDevice::Impl {
    int fd = -1;
};

SerialDevice::SerialDevice() : m_impl(std::make_unique<Impl>()) {}

SerialDevice::~SerialDevice() { Close(); }

bool SerialDevice::IsOpen() const { return m_impl->fd >= 0; }

intptr_t SerialDevice::NativeHandle() const { return m_impl->fd; }

int SerialDevice::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno;
    if (!::isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    // TIOCEXCL alone does not stop root, so a flock catches a second holder as well.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return err;
    }
    ::ioctl(fd, TIOCEXCL);
    m_impl->fd = fd;
    return 0;
}

int SerialDevice::Configure(const LineSettings& settings) { return ConfigureTermios2(m_impl->fd, settings); }

int SerialDevice::PurgeInput() { return ::tcflush(m_impl->fd, TCIFLUSH) == 0 ? 0 : errno; }

int SerialDevice::DiscardOutput() { return ::tcflush(m_impl->fd, TCOFLUSH) == 0 ? 0 : errno; }

int SerialDevice::OutputQueued(size_t& count) const
{
    int queued = 0;
    if (::ioctl(m_impl->fd, TIOCOUTQ, &queued) != 0)
        return errno;
    count = queued > 0 ? static_cast<size_t>(queued) : 0;
    return 0;
}

void SerialDevice::Close()
{
    int& fd = m_impl->fd;
    if (fd < 0)
        return;
    ::ioctl(fd, TIOCNXCL);
    ::close(fd);
    fd = -1;
}

ssize_t SerialDevice::ReadSome(uint8_t* buffer, size_t capacity)
{
    const ssize_t n = ::read(m_impl->fd, buffer, capacity);
    if (n >= 0)
        return n;
    return errno == EAGAIN || errno == EINTR ? -EAGAIN : -errno;
}

ssize_t SerialDevice::WriteSome(const uint8_t* data, size_t length)
{
    const ssize_t n = ::write(m_impl->fd, data, length);
    if (n >= 0)
        return n;
    return errno == EAGAIN || errno == EINTR ? 0 : -errno;
}

struct WakeEvent::Impl {
    int fd = -1;
};

WakeEvent::WakeEvent() : m_impl(std::make_unique<Impl>(Impl{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)})) {}

WakeEvent::~WakeEvent()
{
    if (m_impl->fd >= 0)
        ::close(m_impl->fd);
}

void WakeEvent::Signal()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_impl->fd, &one, sizeof one);
}

int WakeEvent::Wait(int timeoutMs, int& error) const
{
    pollfd p{m_impl->fd, POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno != EINTR) {
        error = errno;
        return -1;
    }
    return n > 0 ? 1 : 0;
}

void WakeEvent::Clear()
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(m_impl->fd, &value, sizeof value);
}

DeviceWait WaitForDevice(const SerialDevice& device, bool wantWrite, const WakeEvent& wake, int timeoutMs)
{
    pollfd fds[2] = {{device.m_impl->fd, static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                     {wake.m_impl->fd, POLLIN, 0}};
    DeviceWait result;
    int n;
    do {
        n = ::poll(fds, 2, timeoutMs);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        result.error = errno;
        return result;
    }
    result.readable = fds[0].revents & POLLIN;
    result.writable = fds[0].revents & POLLOUT;
    result.hangup = fds[0].revents & (POLLHUP | POLLERR | POLLNVAL);
    result.woken = fds[1].revents & POLLIN;
    return result;
}

}  // namespace platform
