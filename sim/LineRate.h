// The time bytes take on a serial line: a byte has arrived once its whole frame (start bit,
// data, parity, stop bit) has had its time on the wire after the byte before it.
// Without a baud the line carries everything at once.
#pragma once

#include "Clock.h"

#include <cstddef>
#include <cstdint>

namespace camsim {

class CLineRate {
public:
    explicit CLineRate(int baud);  // 0: no pacing

    bool Paced() const { return m_baud > 0; }
    // The line, idle until now, starts carrying at `now`, `frameBits` a byte.
    void Begin(TimePoint now, int frameBits);
    // How many more bytes, up to `limit`, have arrived by `now`.
    size_t Due(TimePoint now, size_t limit) const;
    void Carried(size_t count) { m_count += count; }
    // When the next byte will have arrived.
    TimePoint NextDue() const { return End(m_count + 1); }

private:
    TimePoint End(uint64_t count) const;

    int m_baud = 0;
    int m_frameBits = 10;
    TimePoint m_start{};
    uint64_t m_count = 0;  // bytes carried since m_start
};

}  // namespace camsim
