#include "support/PacedReader.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <unistd.h>

#include "platform/Tick.h"

namespace {
constexpr int kTickMs = 10;
}  // namespace

PacedReader::PacedReader(int masterFd, size_t bytesPerSecond)
    : m_fd(masterFd), m_rate(bytesPerSecond), m_thread([this] { Run(); })
{
}

PacedReader::~PacedReader()
{
    m_stop = true;
    m_thread.join();
}

void PacedReader::SetRate(size_t bytesPerSecond) { m_rate = bytesPerSecond; }

void PacedReader::AnswerFirstByte(std::vector<uint8_t> answer)
{
    std::lock_guard lock(m_mutex);
    m_answer = std::move(answer);
}

std::vector<uint8_t> PacedReader::Bytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

size_t PacedReader::Count() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes.size();
}

bool PacedReader::WaitForCount(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_bytes.size() >= count; });
}

uint64_t PacedReader::ReadAt(size_t index) const
{
    std::lock_guard lock(m_mutex);
    const auto it = std::upper_bound(m_reads.begin(), m_reads.end(), index,
                                     [](size_t i, const auto& read) { return i < read.first; });
    return it == m_reads.end() ? 0 : it->second;
}

void PacedReader::Run()
{
    // A token bucket in thousandths of a byte, holding at most three ticks' worth: a line that
    // had nothing to send earns no burst for later.
    uint64_t last = platform::MonotonicMs();
    uint64_t credit = 0;
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, kTickMs);
        const uint64_t now = platform::MonotonicMs();
        const uint64_t rate = m_rate;
        credit = std::min(credit + (now - last) * rate, 3 * rate * kTickMs);
        last = now;
        if (!(p.revents & POLLIN)) {
            credit = 0;
            continue;
        }
        const size_t allowed = std::min<size_t>(credit / 1000, 4096);
        if (allowed == 0) {
            ::usleep(kTickMs * 1000 / 2);
            continue;
        }
        uint8_t buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, allowed);
        if (n <= 0) {
            ::usleep(kTickMs * 1000);  // hung up: look again later
            continue;
        }
        credit = static_cast<size_t>(n) < allowed ? 0 : credit - static_cast<uint64_t>(n) * 1000;
        std::vector<uint8_t> answer;
        {
            std::lock_guard lock(m_mutex);
            const bool first = m_bytes.empty();
            m_bytes.insert(m_bytes.end(), buffer, buffer + n);
            m_reads.emplace_back(m_bytes.size(), now);
            if (first)
                answer.swap(m_answer);
        }
        m_changed.notify_all();
        for (size_t done = 0; done < answer.size();) {
            const ssize_t w = ::write(m_fd, answer.data() + done, answer.size() - done);
            if (w <= 0)
                break;
            done += static_cast<size_t>(w);
        }
    }
}
