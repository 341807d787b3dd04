/*
 * Opens a tty for a single holder and moves bytes through it without blocking. Waiting is left to
 * WaitForDevice, which polls the tty together with a WakeEvent, so another thread can end the
 * wait. A signal stays set until Clear, so one sent before the wait begins still ends it.
 */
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


namespace platform {

SerialDevice::~SerialDevice() { Close(); }

int SerialDevice::Open(const std::string& path)
{
    Close();
    // O_NOCTTY keeps the port from becoming the process's controlling terminal; O_NONBLOCK also
    // keeps open itself from waiting for carrier.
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
    m_fd = fd;
    return 0;
}

int SerialDevice::PurgeInput()
{
    return ::tcflush(m_fd, TCIFLUSH) == 0 ? 0 : errno;
}

int SerialDevice::DiscardOutput()
{
    return ::tcflush(m_fd, TCOFLUSH) == 0 ? 0 : errno;
}

int SerialDevice::OutputQueued(size_t& count) const
{
    int queued = 0;
    if (::ioctl(m_fd, TIOCOUTQ, &queued) != 0)
        return errno;
    count = queued > 0 ? static_cast<size_t>(queued) : 0;
    return 0;
}

void SerialDevice::Close()
{
    if (m_fd < 0)
        return;
    ::ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
    m_fd = -1;
}

ssize_t SerialDevice::ReadSome(uint8_t* buffer, size_t capacity)
{
    const ssize_t n = ::read(m_fd, buffer, capacity);
    if (n >= 0)
        return n;
    // An interrupted read counts as nothing there yet, so the caller simply waits again. Zero
    // bytes passes through unchanged, apart from -EAGAIN, since it means the line has gone.
    return errno == EAGAIN || errno == EINTR ? -EAGAIN : -errno;
}

ssize_t SerialDevice::WriteSome(const uint8_t* data, size_t length)
{
    const ssize_t n = ::write(m_fd, data, length);
    if (n >= 0)
        return n;
    return errno == EAGAIN || errno == EINTR ? 0 : -errno;
}

WakeEvent::WakeEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeEvent::Signal()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(m_fd, &one, sizeof one);
}

int WakeEvent::Wait(int timeoutMs, int& error) const
{
    pollfd p{m_fd, POLLIN, 0};
    const int n = ::poll(&p, 1, timeoutMs);
    // An interrupted poll is reported as not signalled, so 0 can come back before timeoutMs is up;
    // Drain checks its own deadline on each round.
    if (n < 0 && errno != EINTR) {
        error = errno;
        return -1;
    }
    return n > 0 ? 1 : 0;
}

void WakeEvent::Clear()
{
    uint64_t value = 0;
    // One read resets the whole counter: after three Signals it takes 3 and leaves 0. With nothing
    // signalled it fails at once instead of blocking.
    [[maybe_unused]] const ssize_t n = ::read(m_fd, &value, sizeof value);
}

DeviceWait WaitForDevice(const SerialDevice& device, bool wantWrite, const WakeEvent& wake, int timeoutMs)
{
    pollfd fds[2] = {{device.Fd(), static_cast<short>(POLLIN | (wantWrite ? POLLOUT : 0)), 0},
                     {wake.Fd(), POLLIN, 0}};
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
