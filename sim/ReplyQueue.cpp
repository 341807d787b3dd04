/*
 * Holds encoded replies until their due time. Send stamps each one and appends it, NextDue gives
 * the event loop its next wake-up time, and TakeDue hands over the bytes that have come due. Due
 * times never decrease from front to back, so both need to look only at the front.
 */
#include "ReplyQueue.h"

#include "Hex.h"
#include "SimLog.h"

#include <algorithm>

namespace camsim {

CReplyQueue::CReplyQueue(CSimLog& log, bool silent, Millis delay) : m_log(log), m_silent(silent), m_delay(delay) {}

void CReplyQueue::Send(std::vector<uint8_t> bytes, TimePoint now, Millis extra)
{
    if (m_silent) {
        m_log.Line("reply withheld (--silent) [" + HexBytes(bytes) + "]");
        return;
    }
    // One camera, one answer at a time: a reply never overtakes an earlier one.
    TimePoint due = now + m_delay + extra;
    // With a delay of 100 ms, a reply sent at 0 with extra 500 is due at 600. One sent at 10 would
    // be due at 110 and is raised to 600.
    if (!m_pending.empty())
        due = std::max(due, m_pending.back().due);
    m_pending.push_back({due, std::move(bytes)});
}

std::optional<TimePoint> CReplyQueue::NextDue() const
{
    if (m_pending.empty())
        return std::nullopt;
    return m_pending.front().due;
}

std::vector<uint8_t> CReplyQueue::TakeDue(TimePoint now)
{
    std::vector<uint8_t> out;
    while (!m_pending.empty() && m_pending.front().due <= now) {
        const auto& reply = m_pending.front().bytes;
        m_log.Line("reply [" + HexBytes(reply) + "]");
        out.insert(out.end(), reply.begin(), reply.end());
        // reply refers into the front element, so the pop must come after the logging and the
        // copy.
        m_pending.pop_front();
    }
    return out;
}

void CReplyQueue::DropPending()
{
    for (const auto& reply : m_pending)
        m_log.Line("reply dropped, port closed [" + HexBytes(reply.bytes) + "]");
    m_pending.clear();
}

}  // namespace camsim
