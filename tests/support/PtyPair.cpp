/*
 * Opens a raw pseudo-terminal pair and moves bytes through the master, which is non-blocking, so
 * waiting is done in poll. A test sends with Send and reads with Receive or Drain, while the code
 * under test opens the slave by path. Both descriptors hold -1 once closed.
 */
#include "support/PtyPair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[128] = {};
    termios raw{};
    // Raw mode keeps the line discipline from echoing bytes, translating line ends or holding
    // input back until a newline.
    cfmakeraw(&raw);
    if (openpty(&m_master, &m_slaveKeeper, name, &raw, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    m_slavePath = name;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // A program the test starts must not inherit the far end: closing it would not hang up.
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slaveKeeper, F_SETFD, FD_CLOEXEC);
}

PtyPair::~PtyPair()
{
    CloseMaster();
    CloseSlaveKeeper();
}

void PtyPair::Send(const std::vector<uint8_t>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error("pty write failed");
        } else {
            // A full line is no error: wait up to 100 ms for room, then write the rest from
            // `done`.
            pollfd p{m_master, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

std::vector<uint8_t> PtyPair::Receive(size_t count, int timeoutMs)
{
    std::vector<uint8_t> out;
    int waited = 0;
    while (out.size() < count && waited < timeoutMs) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            uint8_t buffer[4096];
            // The cap leaves surplus bytes queued for the next call.
            const ssize_t n = ::read(m_master, buffer, std::min(sizeof buffer, count - out.size()));
            if (n > 0)
                out.insert(out.end(), buffer, buffer + n);
        } else {
            // Only polls without data count, so a limit of 2000 allows 200 of them.
            waited += 10;
        }
    }
    return out;
}

std::vector<uint8_t> PtyPair::Drain(int quietMs)
{
    std::vector<uint8_t> out;
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        // Each read restarts the quiet period; with 0 only bytes already waiting are taken.
        if (::poll(&p, 1, quietMs) <= 0 || !(p.revents & POLLIN))
            return out;
        uint8_t buffer[4096];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return out;
        out.insert(out.end(), buffer, buffer + n);
    }
}

void PtyPair::CloseMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // With -1 stored, the destructor cannot close a reused descriptor number.
    m_master = -1;
}

void PtyPair::CloseSlaveKeeper()
{
    if (m_slaveKeeper >= 0)
        ::close(m_slaveKeeper);
    m_slaveKeeper = -1;
}
