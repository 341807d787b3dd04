// How long a serial line may take to send what is queued before it counts as stuck, and a
// watch that applies it to a count of unsent bytes seen over time.
#pragma once

#include <cstddef>
#include <cstdint>

class CSendAllowance {
public:
    // A block's 100 polls of 11 ms: no line gets less.
    static constexpr uint64_t kFloorMs = 1100;
    // Start, eight data, parity and two stop bits: the longest character the settings allow,
    // so the allowance never falls short of the real line time.
    static constexpr uint64_t kBitsPerByte = 12;

    explicit CSendAllowance(uint32_t baudRate) : m_baudRate(baudRate ? baudRate : 1) {}

    // Twice the line time of `bytes`, at least the floor.
    uint64_t ForBytes(size_t bytes) const;

private:
    uint32_t m_baudRate;
};

// A line that drains, however slowly or coarsely, keeps its allowance: it is renewed for
// what is still queued each time the unsent count falls. Stuck once the count has not fallen
// within the allowance of the count last seen.
class CSendWatch {
public:
    CSendWatch(CSendAllowance allowance, uint64_t nowMs, size_t unsent);

    // False once the line is stuck.
    bool Moving(uint64_t nowMs, size_t unsent);

private:
    CSendAllowance m_allowance;
    size_t m_lowest;
    uint64_t m_deadlineMs;
};
