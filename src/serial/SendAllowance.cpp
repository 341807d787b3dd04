#include "serial/SendAllowance.h"

#include <algorithm>

uint64_t CSendAllowance::ForBytes(size_t bytes) const
{
    // Rounds up: 10 bytes at 9600 baud give 12.5, so 13 ms, and the floor of 1100 wins; 960 bytes
    // give 1200 ms, doubled to 2400.
    const uint64_t lineMs = (static_cast<uint64_t>(bytes) * kBitsPerByte * 1000 + m_baudRate - 1) / m_baudRate;
    return std::max(kFloorMs, 2 * lineMs);
}

CSendWatch::CSendWatch(CSendAllowance allowance, uint64_t nowMs, size_t unsent)
    : m_allowance(allowance), m_lowest(unsent), m_deadlineMs(nowMs + allowance.ForBytes(unsent))
{
}

bool CSendWatch::Moving(uint64_t nowMs, size_t unsent)
{
    // Only a new low renews the deadline; a count that rises or stalls does not.
    if (unsent < m_lowest) {
        m_lowest = unsent;
        m_deadlineMs = nowMs + m_allowance.ForBytes(unsent);
    }
    return nowMs < m_deadlineMs;
}
