/*
 * Turns hand-written hex into bytes and back, and carries those bytes over a pty slave opened in
 * raw mode. The descriptor is non-blocking, so Send and Receive wait in poll instead of in write
 * and read. Receive measures its timeout against a steady clock, and Transact is a Send followed
 * by a Receive on the same descriptor. The object owns the descriptor from construction until
 * Close or destruction.
 */
#include "SimLine.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The -1 for anything that is no hex digit is what lets HexBytes step over spaces.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

Bytes HexBytes(std::string_view text)
{
    Bytes bytes;
    int high = -1;
    for (const char c : text) {
        const int digit = DigitValue(c);
        if (digit < 0)
            continue;
        // Digits pair up regardless of spacing: in "4B" the 4 waits in `high`, then the B makes 4
        // * 16 + 11 = 75.
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(uint8_t(high * 16 + digit));
            high = -1;
        }
    }
    return bytes;
}

std::string HexText(const Bytes& bytes)
{
    std::string text;
    char pair[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%02X", bytes[i]);
        if (i)
            text += ' ';
        text += pair;
    }
    return text;
}

SimLine::SimLine(const std::string& device)
{
    m_fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        throw std::runtime_error("cannot open " + device + ": " + std::strerror(errno));
    termios settings{};
    ::tcgetattr(m_fd, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_fd, TCSANOW, &settings);
}

SimLine::~SimLine() { Close(); }

void SimLine::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Marks the line as closed, so the destructor after an explicit Close does not close a
    // descriptor number that may have been reused.
    m_fd = -1;
}

void SimLine::Send(const Bytes& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            throw std::runtime_error(std::string("write failed: ") + std::strerror(errno));
        // The pty's buffer is full or a signal came in between. Waits up to 100 ms for room, then
        // tries the rest again.
        pollfd fd{m_fd, POLLOUT, 0};
        ::poll(&fd, 1, 100);
    }
}

void SimLine::Send(std::string_view text) { Send(Bytes(text.begin(), text.end())); }

Bytes SimLine::Receive(size_t count, int timeoutMs)
{
    Bytes bytes;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd fd{m_fd, POLLIN, 0};
        if (::poll(&fd, 1, int(left)) <= 0)
            continue;
        uint8_t buffer[4096];
        // Never takes more than is still wanted, so bytes beyond `count` stay on the line for the
        // next call.
        const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - bytes.size()));
        if (n > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// The count can never be reached, so only the deadline ends the read and the call takes the whole
// time.
Bytes SimLine::ReceiveFor(int ms) { return Receive(SIZE_MAX, ms); }

Bytes SimLine::Transact(const Bytes& request, size_t replyLength, int timeoutMs)
{
    Send(request);
    return Receive(replyLength, timeoutMs);
}
