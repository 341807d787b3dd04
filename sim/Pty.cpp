#include "Pty.h"

#include "Hex.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace camsim {

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw std::runtime_error(Format("%s failed: %s", what, std::strerror(errno)));
}

}  // namespace

CPty::CPty()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        Fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
        const int err = errno;
        ::close(m_master);
        errno = err;
        Fail("unlocking the pseudo-terminal");
    }
    char name[128] = {};
    if (::ptsname_r(m_master, name, sizeof name) != 0) {
        const int err = errno;
        ::close(m_master);
        errno = err;
        Fail("ptsname_r");
    }
    m_devicePath = name;
    // Opened once and closed again: only a master whose slave has been closed reports the hang-up.
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        const int err = errno;
        ::close(m_master);
        errno = err;
        Fail("opening the slave device");
    }
    // Raw from the start: with echo or line editing on, a client that never sets its
    // line up would hand our own replies back to us as requests.
    termios settings{};
    if (::tcgetattr(slave, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(slave, TCSANOW, &settings);
    }
    ::close(slave);
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
}

CPty::~CPty()
{
    if (m_master >= 0)
        ::close(m_master);
}

CPty::Look CPty::LookAtLine() const
{
    pollfd fd{m_master, POLLIN, 0};
    if (::poll(&fd, 1, 0) <= 0)
        return {};
    return {(fd.revents & POLLHUP) != 0, (fd.revents & POLLIN) != 0};
}

ssize_t CPty::Read(uint8_t* buffer, size_t capacity)
{
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, capacity);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        // EIO: nobody holds the line and nothing is left of what the last client wrote.
        return errno == EAGAIN || errno == EIO ? 0 : -1;
    }
}

ssize_t CPty::Write(const uint8_t* data, size_t length)
{
    for (;;) {
        const ssize_t n = ::write(m_master, data, length);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN ? 0 : -1;
    }
}

}  // namespace camsim
