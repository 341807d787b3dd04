/*
 * Drains a descriptor on a thread of its own, no faster than a rate that may change meanwhile, and
 * logs what came and when. Run alone appends to m_bytes and m_reads, under m_mutex, and then wakes
 * WaitForCount; the accessors take the same mutex. The descriptor is borrowed and must stay open
 * until the destructor has joined the thread.
 */
#include "support/PacedReader.h"

#include <algorithm>
#include <chrono>
#include <poll.h>
#include <unistd.h>

#include "platform/Tick.h"

PacedReader::PacedReader(int masterFd, size_t bytesPerSecond, unsigned periodMs)
    : m_fd(masterFd), m_rate(bytesPerSecond), m_periodMs(periodMs ? periodMs : 1), m_thread([this] { Run(); })
{
}

PacedReader::~PacedReader()
{
    m_stop = true;
    m_thread.join();
}

void PacedReader::SetRate(size_t bytesPerSecond) { m_rate = bytesPerSecond; }

// Must be called before the first byte is read: Run takes the answer only with that read, so a
// later one is never written.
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
    // The first read whose running count exceeds index holds that byte: with reads of 3 and 4
    // bytes, counts 3 and 7, index 3 falls in the second and index 7 in none.
    const auto it = std::upper_bound(m_reads.begin(), m_reads.end(), index,
                                     [](size_t i, const auto& read) { return i < read.first; });
    return it == m_reads.end() ? 0 : it->second;
}

void PacedReader::Run()
{
    // A token bucket in thousandths of a byte, holding at most three periods' worth: a line
    // that had nothing to send earns no burst for later.
    const uint64_t period = m_periodMs;
    uint64_t last = platform::MonotonicMs();
    uint64_t credit = 0;
    bool burst = false;    // reading what a period earned, read after read
    bool readAny = false;  // the first byte is read at once: a boot loader answers it
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, 10);
        const uint64_t now = platform::MonotonicMs();
        const uint64_t rate = m_rate;
        // Milliseconds times bytes per second gives thousandths of a byte: 10 ms at 960 earn 9600,
        // so 9 bytes are read and 600 carry over.
        credit = std::min(credit + (now - last) * rate, 3 * rate * period);
        last = now;
        if (!(p.revents & POLLIN)) {
            credit = 0;
            burst = false;
            continue;
        }
        burst = burst || credit >= rate * period || !readAny;
        const size_t allowed = readAny ? std::min<size_t>(credit / 1000, 4096) : 1;
        // Rate 0 passes the period test above without any credit, and this keeps it from reading.
        if (allowed == 0)
            burst = false;
        if (!burst) {
            ::usleep(static_cast<useconds_t>(std::min<uint64_t>(period, 10) * 500));
            continue;
        }
        uint8_t buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, allowed);
        if (n <= 0) {
            ::usleep(10000);  // hung up: look again later
            continue;
        }
        // The first byte may cost more than the credit earned; min stops the unsigned subtraction
        // from wrapping.
        credit -= std::min(credit, static_cast<uint64_t>(n) * 1000);
        burst = readAny && credit >= 1000;
        readAny = true;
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
