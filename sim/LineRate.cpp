#include "LineRate.h"

#include <algorithm>

namespace camsim {

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;

}  // namespace

CLineRate::CLineRate(int baud) : m_baud(baud) {}

void CLineRate::Begin(TimePoint now, int frameBits)
{
    // A byte still on the wire delays the next one.
    m_start = std::max(now, End(m_count));
    m_count = 0;
    m_frameBits = frameBits;
}

size_t CLineRate::Due(TimePoint now, size_t limit) const
{
    if (!Paced())
        return limit;
    if (now <= m_start)
        return 0;
    const auto elapsed = static_cast<unsigned __int128>(std::chrono::nanoseconds(now - m_start).count());
    const auto arrived = static_cast<uint64_t>(elapsed * static_cast<unsigned>(m_baud) /
                                               (static_cast<unsigned>(m_frameBits) * uint64_t(kNanosPerSecond)));
    return arrived > m_count ? static_cast<size_t>(std::min<uint64_t>(arrived - m_count, limit)) : 0;
}

TimePoint CLineRate::End(uint64_t count) const
{
    if (!Paced())
        return m_start;
    // Rounded up, so that a wake-up at that time finds the byte arrived.
    const auto bits = static_cast<unsigned __int128>(count) * static_cast<unsigned>(m_frameBits) * kNanosPerSecond;
    const auto nanos = static_cast<int64_t>((bits + static_cast<unsigned>(m_baud) - 1) / static_cast<unsigned>(m_baud));
    return m_start + std::chrono::duration_cast<SimClock::duration>(std::chrono::nanoseconds(nanos));
}

}  // namespace camsim
