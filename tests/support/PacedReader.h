// The far end of a slow line: reads a pty's master at a fixed rate, as a slow UART or a
// boot loader drains it, and keeps every byte with the time it was read.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

class PacedReader {
public:
    // `bytesPerSecond` 0: reads nothing until SetRate. Reads come `periodMs` apart, each of
    // what the period earned: a long period is a line that frees its room in bursts.
    PacedReader(int masterFd, size_t bytesPerSecond, unsigned periodMs = 10);
    ~PacedReader();
    PacedReader(const PacedReader&) = delete;
    PacedReader& operator=(const PacedReader&) = delete;

    void SetRate(size_t bytesPerSecond);
    // Written back once, in one piece, when the first byte has been read (a boot loader's
    // answer to its baud-detection byte).
    void AnswerFirstByte(std::vector<uint8_t> answer);

    std::vector<uint8_t> Bytes() const;
    size_t Count() const;
    // Waits (bounded) until `count` bytes have been read; false when the time ran out.
    bool WaitForCount(size_t count, int timeoutMs) const;
    // MonotonicMs when the byte at `index` was read; 0 when it has not been.
    uint64_t ReadAt(size_t index) const;

private:
    void Run();

    int m_fd;
    std::atomic<size_t> m_rate;
    unsigned m_periodMs;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<uint8_t> m_bytes;
    // (count after the read, time of the read), one per read.
    std::vector<std::pair<size_t, uint64_t>> m_reads;
    std::vector<uint8_t> m_answer;
    std::thread m_thread;
};
